// What the rules know of the top-level document a view shows: whether it is
// the service's own (the service origin's scheme, host and port exactly, as
// committed), whether it has spent its one hand-over to the system that
// no click or key of the user asked for, and whether the user's latest
// click or key has already given one.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/clock.h"

namespace quillora {

// One per view. UI thread only.
class TopDocument {
 public:
  // `service_origin`: "https://host[:port]".
  explicit TopDocument(std::string_view service_origin,
                       MonotonicClock now = std::chrono::steady_clock::now);

  // A new document committed with `address`; nothing has committed before
  // the first call, and no such document is the service's.
  void committed(std::string_view address);
  bool is_service() const { return service_; }

  // True when a hand-over to the system may go now. One click or key of
  // the user gives one: a page that tries several addresses (or the same
  // one again) on one click hands out only the first. Without a gesture
  // only the service's document may, once: a page cannot fire the system's
  // handlers in a loop, and a foreign page none.
  bool pass_hand_over(bool user_gesture);

  // The user pressed a mouse button or a key in the view: the next
  // navigation with a gesture may hand over again.
  void user_input() { gesture_spent_at_.reset(); }

 private:
  MonotonicClock now_;
  std::string service_origin_;
  bool service_ = false;
  bool unasked_spent_ = false;
  // When the latest gesture gave its hand-over, until new input comes.
  std::optional<std::chrono::steady_clock::time_point> gesture_spent_at_;
};

// A web view may carry a click's gesture on to what its page does
// seconds later (a timer, a fetch's answer); a back end that reports no
// input still gives a new hand-over with a gesture after this long.
inline constexpr std::chrono::seconds kGestureHandOverSpan{10};

}  // namespace quillora
