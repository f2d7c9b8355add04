// A download the web view starts, carried to the window's download hook:
// the hook answers and may move it, the file is taken atomically (the
// runtime overwrites what is at its path), the runtime's own download panel
// stays hidden, and the end, told by the operation's state, reaches the
// hook once.
//
// Written against the hook of today (one `requested` and one `finished`
// per window, matched by address); this is the one file to adapt when the
// hook becomes an object per download.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/shell.h"
#include "shell/windows/com_ref.h"
#include "shell/windows/download_file.h"
#include "shell/windows/sdk.h"

namespace quillora::shell::windows {

// One download let proceed, until it ends.
class RunningDownload {
 public:
  RunningDownload(DownloadHook hook, std::string url, DownloadFile file);
  // The operation's state changed to `state`; true once it has ended.
  bool state_changed(COREWEBVIEW2_DOWNLOAD_STATE state);

 private:
  DownloadHook hook_;
  std::string url_;
  std::optional<DownloadFile> file_;
};

// DownloadStarting: asks `hook`; the running download, or none when it was
// cancelled. `user_gesture`: a click or key of the user led to it, as far
// as the view's navigations tell.
std::unique_ptr<RunningDownload> start_download(const DownloadHook& hook,
                                                ICoreWebView2DownloadStartingEventArgs* args,
                                                const std::string& url, bool user_gesture);

}  // namespace quillora::shell::windows
