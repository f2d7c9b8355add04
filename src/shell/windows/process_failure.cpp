#include "shell/windows/process_failure.h"

namespace quillora::shell::windows {
namespace {

bool recovers(const std::function<bool()>& may_recover) { return may_recover && may_recover(); }

}  // namespace

ProcessFailureStep ProcessFailures::failed(ProcessFailedKind kind,
                                           const std::function<bool()>& may_recover) {
  switch (kind) {
    case ProcessFailedKind::kBrowserProcessExited:
      // The environment's restarts are counted by the host, for all windows.
      return ProcessFailureStep::kRecreateEnvironment;
    case ProcessFailedKind::kRenderProcessExited:
      hang_answered_ = false;
      return recovers(may_recover) ? ProcessFailureStep::kReloadView
                                   : ProcessFailureStep::kOfferReload;
    case ProcessFailedKind::kRenderProcessUnresponsive:
      if (hang_answered_) return ProcessFailureStep::kNothing;
      hang_answered_ = true;
      return recovers(may_recover) ? ProcessFailureStep::kRecreateView
                                   : ProcessFailureStep::kOfferReload;
    default:
      // A frame's, the GPU's or a helper's process: the runtime starts it
      // again and the top document lives on.
      return ProcessFailureStep::kNothing;
  }
}

}  // namespace quillora::shell::windows
