// What the rules know of the top-level document a view shows: whether it is
// the service's own (the service origin's scheme, host and port exactly, as
// committed) and whether it has spent its one hand-over to the system that
// no click or key of the user asked for.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

// One per view. UI thread only.
class TopDocument {
 public:
  // `service_origin`: "https://host[:port]".
  explicit TopDocument(std::string_view service_origin);

  // A new document committed with `address`; nothing has committed before
  // the first call, and no such document is the service's.
  void committed(std::string_view address);
  bool is_service() const { return service_; }

  // True when a hand-over to the system may go now. The user's own gesture
  // always may; otherwise only the service's document may, once: a page
  // cannot fire the system's handlers in a loop, and a foreign page none.
  bool pass_hand_over(bool user_gesture);

 private:
  std::string service_origin_;
  bool service_ = false;
  bool unasked_spent_ = false;
};

}  // namespace quillora
