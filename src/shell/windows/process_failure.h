// What the back end does when one of the runtime's processes fails, from
// the runtime's report and the page's answer. Free of platform
// headers, so it is checked on every platform.
#pragma once

#include <functional>

#include "shell/shell.h"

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
  kNothing,       // the runtime carries on by itself, or this was answered already
  kReloadView,    // the view's page died: load it again
  kRecreateView,  // the page stopped answering: a new view in its place
  kOfferReload,   // the rules leave it to the user: the window's notice with a reload
  // The same for a page that stopped answering, which goes on running: the
  // notice's reload ends it by making its view anew.
  kOfferNewView,
  kRecreateEnvironment,  // every view is dead: a new environment, and every window again
};

// One view's failures. The runtime reports an unresponsive page every few
// seconds and has no "answering again": a page that may be ended at all
// (a non-zero `unresponsive_limit`) is asked about once a hang, until the
// page answers again or its view is made anew. Only the rules' kReload ends
// it (a new view); their notice leaves it running until the user reloads.
class ProcessFailures {
 public:
  // `hooks`: the page's `process_ended` (unset: kNotice) and its limit.
  ProcessFailureStep failed(ProcessFailedKind kind, const PageHooks& hooks);
  // The view was loaded again or made anew: a later hang is a new one.
  void view_restored() { hang_answered_ = false; }
  // The page loaded content or ended a navigation: it answers again, and a
  // later hang is a new one.
  void page_answered() { hang_answered_ = false; }

 private:
  bool hang_answered_ = false;
};

}  // namespace quillora::shell::windows
