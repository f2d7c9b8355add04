// What the back end does when one of the runtime's processes fails, from
// the runtime's report and the window's recovery hook. Free of platform
// headers, so it is checked on every platform.
#pragma once

#include <functional>

namespace quillora::shell::windows {

// The runtime's process failure kinds, value for value.
enum class ProcessFailedKind : int {
  kBrowserProcessExited = 0,
  kRenderProcessExited = 1,
  kRenderProcessUnresponsive = 2,
  kFrameRenderProcessExited = 3,
  kUtilityProcessExited = 4,
  kSandboxHelperProcessExited = 5,
  kGpuProcessExited = 6,
  kPpapiPluginProcessExited = 7,
  kPpapiBrokerProcessExited = 8,
  kUnknownProcessExited = 9,
};

enum class ProcessFailureStep {
  kNothing,              // the runtime carries on by itself, or this was answered already
  kReloadView,           // the view's page died: load it again
  kRecreateView,         // the page stopped answering: a new view in its place
  kOfferReload,          // the rules leave it to the user: the window's notice with a reload
  kRecreateEnvironment,  // every view is dead: a new environment, and every window again
};

// One view's failures. The runtime reports an unresponsive page every few
// seconds and has no "answering again": the rules are asked once a hang,
// until the view is made again.
class ProcessFailures {
 public:
  // `may_recover`: the window's hook (unset: never by itself).
  ProcessFailureStep failed(ProcessFailedKind kind, const std::function<bool()>& may_recover);
  // The view was loaded again or made anew: a later hang is a new one.
  void view_restored() { hang_answered_ = false; }

 private:
  bool hang_answered_ = false;
};

}  // namespace quillora::shell::windows
