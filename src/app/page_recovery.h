// How a page whose web process ended comes back: by itself a few times a
// minute, then by the user's hand from a notice; and when a page that does
// not answer has its web process ended.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "app/clock.h"
#include "app/restart_guard.h"
#include "shell/shell.h"

namespace quillora {

// A page silent this long (a script in an endless loop) has its web process
// ended and comes back like a crashed one.
inline constexpr std::chrono::seconds kUnresponsiveLimit{30};
// A page whose web process keeps dying comes back by itself this often at
// most; then the user decides, rather than the machine burning in a loop.
inline constexpr std::size_t kAutomaticRecoveries = 3;
inline constexpr std::chrono::seconds kRecoveryPeriod{60};

inline constexpr std::string_view kRecoveryNotice =
    "La página dejó de funcionar varias veces seguidas. Quillora no volverá a cargarla sola.";
inline constexpr std::string_view kReloadLabel = "Volver a cargar";

// When the program last ended a web process that stopped answering, shared
// by every view: the other views in that same process learn of its end as
// one the program made, a few seconds at most later, and recover too.
class HungProcessEnds {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kSameEnd{5};

  void ended(Clock::time_point now) { last_ = now; }
  // An end the program made at `now` is the last hung process's own.
  bool same_end(Clock::time_point now) const { return last_ && now - *last_ < kSameEnd; }

 private:
  std::optional<Clock::time_point> last_;
};

// The answer for one view whose web process ended at `now`, counting the
// recovery in `guard` (the view's own).
shell::RecoveryAnswer answer_process_end(shell::ProcessEnd why,
                                         HungProcessEnds::Clock::time_point now,
                                         HungProcessEnds& hung, RestartGuard& guard);

// Sets a view's limit, notice and recovery hooks; each view counts its own
// recoveries.
void set_recovery_hooks(shell::PageHooks& hooks, std::shared_ptr<HungProcessEnds> hung,
                        MonotonicClock clock);

}  // namespace quillora
