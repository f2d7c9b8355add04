#include "shell/windows/process_failure.h"

namespace quillora::shell::windows {
namespace {

RecoveryAnswer ask(const PageHooks& hooks, ProcessEnd why) {
  return hooks.process_ended ? hooks.process_ended(why) : RecoveryAnswer::kNotice;
}

ProcessFailureStep step_for(RecoveryAnswer answer, ProcessFailureStep reload,
                            ProcessFailureStep notice) {
  switch (answer) {
    case RecoveryAnswer::kReload:
      return reload;
    case RecoveryAnswer::kNotice:
      return notice;
    case RecoveryAnswer::kNothing:
      break;
  }
  return ProcessFailureStep::kNothing;
}

}  // namespace

ProcessFailureStep ProcessFailures::failed(ProcessFailedKind kind, const PageHooks& hooks) {
  switch (kind) {
    case ProcessFailedKind::kBrowserProcessExited:
      // The environment's restarts are counted by the host, for all windows.
      return ProcessFailureStep::kRecreateEnvironment;
    case ProcessFailedKind::kRenderProcessExited:
      hang_answered_ = false;
      return step_for(ask(hooks, ProcessEnd::kCrashed), ProcessFailureStep::kReloadView,
                      ProcessFailureStep::kOfferReload);
    case ProcessFailedKind::kRenderProcessUnresponsive:
      // The runtime's own reports come every few seconds; a page that may
      // not be ended is left to answer again.
      if (hang_answered_ || hooks.unresponsive_limit.count() == 0) {
        return ProcessFailureStep::kNothing;
      }
      hang_answered_ = true;
      return step_for(ask(hooks, ProcessEnd::kUnresponsive), ProcessFailureStep::kRecreateView,
                      ProcessFailureStep::kOfferNewView);
    default:
      // A frame's, the GPU's or a helper's process: the runtime starts it
      // again and the top document lives on.
      return ProcessFailureStep::kNothing;
  }
}

}  // namespace quillora::shell::windows
