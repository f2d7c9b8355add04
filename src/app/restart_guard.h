// How often something that keeps failing may be started again by itself: at
// most `limit` restarts within any `period`. Past that, restarting waits for
// the user (a crash loop would otherwise burn the machine and show nothing).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace quillora {

class RestartGuard {
 public:
  using Clock = std::chrono::steady_clock;

  RestartGuard(std::size_t limit, Clock::duration period) : limit_(limit), period_(period) {}

  // Asked when the thing failed at `now`: true, and the restart counted, when
  // fewer than `limit` restarts happened within the `period` before `now`.
  bool allow(Clock::time_point now);
  // The user restarted it by hand: earlier restarts no longer count.
  void reset() { restarts_.clear(); }

 private:
  std::size_t limit_;
  Clock::duration period_;
  std::deque<Clock::time_point> restarts_;
};

}  // namespace quillora
