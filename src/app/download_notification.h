// The native notification of a finished download, shown when the user is in
// another application, and what its two buttons do: open the file with the
// system's handler, or show it in its folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora {

// Finished downloads that a notification may still name, newest last.
inline constexpr std::size_t kRememberedDownloads = 32;

// The files of finished downloads by number, so that a notification's
// buttons carry a number and never a path: only a file that this program
// saved can be opened or shown through them.
class FinishedDownloads {
 public:
  // Numbers start at 1; the oldest file is forgotten beyond the limit.
  std::uint64_t add(std::filesystem::path file);
  std::optional<std::filesystem::path> find(std::uint64_t number) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t last_ = 0;
  std::map<std::uint64_t, std::filesystem::path> files_;
};

// "download-<number>".
std::string download_notification_tag(std::uint64_t number);

// "Descarga completada", the file's name, and the buttons "Abrir" and
// "Mostrar en la carpeta", both aimed at download `number`.
shell::Notification download_notification(std::uint64_t number, const std::filesystem::path& file);

// The file: address of an absolute path, every byte outside the unreserved
// characters, "/" and ":" percent-encoded.
std::string file_uri(const std::filesystem::path& file);

// `hook` with one addition to each download's end: a download that
// succeeded while no window of the program is focused is announced by a
// native notification naming the file exactly as it was saved.
shell::DownloadHook with_finished_notification(shell::DownloadHook hook, shell::Shell& shell,
                                               std::shared_ptr<FinishedDownloads> finished);

// Whether the system would run `file` rather than show it: a program or
// script by its extension (exe, msi, bat, sh, desktop, AppImage, ...), or a
// file with an executable bit.
bool runs_when_opened(const std::filesystem::path& file);

// The buttons' work, given the target the notification carried. A target
// that names no remembered download does nothing. "Abrir" on a file that
// would run shows it in its folder instead: a download never starts a
// program.
void open_downloaded_file(shell::Shell& shell, const FinishedDownloads& finished,
                          std::string_view target);
void show_downloaded_file(shell::Shell& shell, const FinishedDownloads& finished,
                          std::string_view target);

}  // namespace quillora
