// How one window tells of the downloads it refused: a page that starts many
// at once must not bury the window (or the desktop) under notices, yet none
// is refused without a word.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/clock.h"

namespace quillora {

// At most one new notice of refused downloads per window in this time.
inline constexpr std::chrono::milliseconds kBlockedNoticeGap{5000};
// A file name in a notice shows at most this many characters, its last
// ones (the extension) always among them.
inline constexpr std::size_t kNoticeNameChars = 48;
inline constexpr std::size_t kNoticeNameTailChars = 16;

// `name` shortened for a notice and quoted: «name».
std::string quoted_notice_name(std::string_view name);

// The notice of `name` refused, with `others` more refused since the last
// notice: "Descarga bloqueada porque no la pediste tú: «name»", then
// " (y N más)" when others are folded in.
std::string blocked_notice_text(std::string_view name, std::size_t others);

// The pace of one window's notices of refused downloads: the first is told
// at once; those refused within kBlockedNoticeGap of the last notice are
// folded into one notice told when the gap ends, naming the latest and
// counting the rest. UI thread only.
class BlockedNotices {
 public:
  explicit BlockedNotices(MonotonicClock now) : now_(std::move(now)) {}

  // What a refusal of `name` asks of the caller.
  struct Step {
    std::optional<std::string> show;                // a notice to show now
    std::optional<std::chrono::milliseconds> wait;  // call flush() after this
  };
  Step refused(std::string_view name);
  // The folded notice, once its wait is over; nothing when none is due.
  std::optional<std::string> flush();

 private:
  MonotonicClock now_;
  std::optional<std::chrono::steady_clock::time_point> last_shown_;
  std::size_t folded_ = 0;
  std::string folded_name_;  // the latest folded refusal's name
  bool flush_waiting_ = false;
};

}  // namespace quillora
