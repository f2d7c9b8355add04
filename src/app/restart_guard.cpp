#include "app/restart_guard.h"

namespace quillora {

bool RestartGuard::allow(Clock::time_point now) {
  // A restart exactly one period ago no longer counts.
  while (!restarts_.empty() && now - restarts_.front() >= period_) restarts_.pop_front();
  if (restarts_.size() >= limit_) return false;
  restarts_.push_back(now);
  return true;
}

}  // namespace quillora
