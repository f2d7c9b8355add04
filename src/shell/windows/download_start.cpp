/*
 * Carries one download from its start to its end. start_download asks the hook for a destination,
 * reserves a file there and hands its path to the runtime; the RunningDownload it returns owns
 * that file and, fed with state changes, keeps or frees it and reports the end.
 */
#include "shell/windows/download_start.h"

#include <filesystem>
#include <utility>

#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {

RunningDownload::RunningDownload(Download answer, DownloadFile file)
    : answer_(std::move(answer)), file_(std::move(file)) {}

bool RunningDownload::state_changed(COREWEBVIEW2_DOWNLOAD_STATE state) {
  // An empty file_ marks a download already ended, so a repeated final state reports nothing
  // twice.
  if (!file_ || state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return false;
  const bool completed = state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
  std::optional<std::filesystem::path> saved;
  if (completed) {
    saved = file_->path();
    file_->keep();
  } else {
    file_->cancel();  // the reserved name is freed, no empty file stays
  }
  // Emptied before the hook is called, so a state change arriving during that call finds the
  // download ended.
  file_.reset();
  if (answer_.finished) answer_.finished(saved, completed);
  return true;
}

std::unique_ptr<RunningDownload> start_download(const DownloadHook& hook,
                                                ICoreWebView2DownloadStartingEventArgs* args,
                                                const DownloadStart& start) {
  // Whatever happens, the runtime's own download panel never shows.
  args->put_Handled(TRUE);
  const std::string proposed_text =
      taken_text([&](LPWSTR* p) { return args->get_ResultFilePath(p); });
  std::filesystem::path destination(std::u8string(proposed_text.begin(), proposed_text.end()));
  Download answer = hook ? hook(start) : Download{};
  if (!answer.destination || !answer.destination(destination)) {
    args->put_Cancel(TRUE);
    return nullptr;
  }
  auto file = DownloadFile::reserve(destination);
  // When the runtime refuses the path, the reservation is still unkept and its destructor removes
  // the empty file.
  if (!file || FAILED(args->put_ResultFilePath(file->path().c_str()))) {
    args->put_Cancel(TRUE);
    // Told as a failed download, so the user hears of it.
    if (answer.finished) answer.finished(std::nullopt, false);
    return nullptr;
  }
  return std::make_unique<RunningDownload>(std::move(answer), std::move(*file));
}

}  // namespace quillora::shell::windows
