// A download the web view starts, carried to the window's download hook:
// the hook answers and may move it, the file is taken atomically (the
// runtime overwrites what is at its path), the runtime's own download panel
// stays hidden, and the end, told by the operation's state, reaches the
// hook once.
//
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
  RunningDownload(Download answer, DownloadFile file);
  // The operation's state changed to `state`; true once it has ended.
  bool state_changed(COREWEBVIEW2_DOWNLOAD_STATE state);

 private:
  Download answer_;
  std::optional<DownloadFile> file_;
};

// DownloadStarting: asks `hook` once about `start`; the running download,
// or none when it was cancelled.
std::unique_ptr<RunningDownload> start_download(const DownloadHook& hook,
                                                ICoreWebView2DownloadStartingEventArgs* args,
                                                const DownloadStart& start);

}  // namespace quillora::shell::windows
