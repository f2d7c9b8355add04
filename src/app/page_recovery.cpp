#include "app/page_recovery.h"

#include <string>
#include <utility>

namespace quillora {

shell::RecoveryAnswer answer_process_end(shell::ProcessEnd why,
                                         HungProcessEnds::Clock::time_point now,
                                         HungProcessEnds& hung, RestartGuard& guard) {
  switch (why) {
    case shell::ProcessEnd::kUnresponsive:
      hung.ended(now);
      break;
    case shell::ProcessEnd::kEndedByProgram:
      // Ended on purpose, other than for a hung page: nothing to recover.
      if (!hung.same_end(now)) return shell::RecoveryAnswer::kNothing;
      break;
    case shell::ProcessEnd::kCrashed:
      break;
  }
  return guard.allow(now) ? shell::RecoveryAnswer::kReload : shell::RecoveryAnswer::kNotice;
}

void set_recovery_hooks(shell::PageHooks& hooks, std::shared_ptr<HungProcessEnds> hung,
                        MonotonicClock clock) {
  auto guard = std::make_shared<RestartGuard>(kAutomaticRecoveries, kRecoveryPeriod);
  hooks.unresponsive_limit = kUnresponsiveLimit;
  hooks.recovery_notice = std::string(kRecoveryNotice);
  hooks.reload_label = std::string(kReloadLabel);
  hooks.process_ended = [guard, hung = std::move(hung),
                         clock = std::move(clock)](shell::ProcessEnd why) {
    return answer_process_end(why, clock(), *hung, *guard);
  };
  hooks.recovered_by_user = [guard] { guard->reset(); };
}

}  // namespace quillora
