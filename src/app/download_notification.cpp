/*
 * Announces finished downloads natively and carries out the clicks on those notifications.
 * with_finished_notification wraps a download hook; on success it stores the path in
 * FinishedDownloads and puts the number it gets into the notification's tag and targets. A click
 * brings that number back as text, and the open and show functions decode it, look the path up and
 * withdraw the notification. The store is shared between these steps and guarded by its own mutex.
 */
#include "app/download_notification.h"

#include <string>
#include <system_error>

#include "app/conversation_notifications.h"

namespace quillora {
namespace fs = std::filesystem;

std::uint64_t FinishedDownloads::add(fs::path file) {
  std::lock_guard lock(mutex_);
  files_.emplace(++last_, std::move(file));
  // The map is ordered by number and numbers only grow, so begin() is the oldest: adding the 33rd
  // file drops number 1.
  if (files_.size() > kRememberedDownloads) files_.erase(files_.begin());
  return last_;
}

std::optional<fs::path> FinishedDownloads::find(std::uint64_t number) const {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(number);
  if (found == files_.end()) return std::nullopt;
  // Returns a copy made under the lock, so the caller's path stays valid if the entry is dropped
  // later.
  return found->second;
}

std::string download_notification_tag(std::uint64_t number) {
  return "download-" + std::to_string(number);
}

shell::Notification download_notification(std::uint64_t number, const fs::path& file) {
  const std::string target = std::to_string(number);
  shell::Notification n;
  n.tag = download_notification_tag(number);
  n.title = "Descarga completada";
  const std::u8string name = file.filename().u8string();
  n.body.assign(name.begin(), name.end());
  n.action = shell::NotificationAction::kShowInFolder;
  n.target = target;
  n.buttons = {{"Abrir", shell::NotificationAction::kOpenFile, target},
               {"Mostrar en la carpeta", shell::NotificationAction::kShowInFolder, target}};
  return n;
}

std::string file_uri(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::u8string path = file.generic_u8string();
  std::string uri = "file://";
  if (!path.starts_with(u8'/')) uri += '/';  // a drive letter: file:///C:/...
  for (const char8_t c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Works byte by byte on the UTF-8 form, so "ñ" (bytes C3 B1) becomes %C3%B1 and a space
    // becomes %20. A literal '%' is encoded too, as %25.
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                       c == '~' || c == '/' || c == ':';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

shell::DownloadHook with_finished_notification(shell::DownloadHook hook, shell::Shell& shell,
                                               std::shared_ptr<FinishedDownloads> finished) {
  // The shell is captured by reference and must outlive the hook and every download it starts.
  return [hook = std::move(hook), &shell,
          finished = std::move(finished)](const shell::DownloadStart& start) {
    // An empty hook is allowed and gives a default Download, to which only the notification is
    // added.
    shell::Download download = hook ? hook(start) : shell::Download{};
    download.finished = [inner = std::move(download.finished), &shell, finished](
                            const std::optional<fs::path>& saved, bool succeeded) {
      // The wrapped callback runs first and on every outcome, because the early returns below
      // concern only the notification.
      if (inner) inner(saved, succeeded);
      // Only an absolute path can be handed to the system as one file.
      if (!succeeded || !saved || !saved->is_absolute()) return;
      for (const auto& window : shell.windows())
        if (window->focused() == true) return;  // the page's notice is seen
      // A number is taken only here, so downloads that are not announced use up no place among the
      // remembered ones.
      shell.notify(download_notification(finished->add(*saved), *saved));
    };
    return download;
  };
}

bool runs_when_opened(const fs::path& file) {
  // Entries are lower case and have no dot, to match the comparison below: "A.EXE" gives ".EXE",
  // then ".exe", then "exe".
  static constexpr std::string_view kRunnable[] = {
      "exe", "msi", "bat", "cmd", "com", "scr",     "ps1", "vbs", "js",
      "jse", "wsf", "hta", "lnk", "jar", "desktop", "sh",  "run", "appimage"};
  const std::u8string extension = file.extension().u8string();
  std::string lower;
  for (const char8_t c : extension)
    lower +=
        (c >= u8'A' && c <= u8'Z') ? static_cast<char>(c - u8'A' + u8'a') : static_cast<char>(c);
  if (lower.starts_with('.')) {
    for (const std::string_view runnable : kRunnable)
      if (lower.substr(1) == runnable) return true;
  }
  // The extension did not decide, so the file itself is asked; one executable bit, whether owner,
  // group or others, is enough.
  std::error_code error;
  const fs::perms perms = fs::status(file, error).permissions();
  if (error || perms == fs::perms::unknown) return false;
  constexpr fs::perms kExecutable =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (perms & kExecutable) != fs::perms::none;
}

void open_downloaded_file(shell::Shell& shell, const FinishedDownloads& finished,
                          std::string_view target) {
  const auto number = decode_positive_target(target);
  const auto file = number ? finished.find(*number) : std::nullopt;
  // Covers both a target that is no valid number and a number already forgotten. It comes before
  // the withdrawal, so neither touches a notification.
  if (!file) return;
  shell.withdraw_notification(download_notification_tag(*number));
  // A file that would run, or that the system cannot open (gone, no
  // handler), is shown in its folder.
  if (runs_when_opened(*file) || !shell.open_external(file_uri(*file))) shell.show_in_folder(*file);
}

void show_downloaded_file(shell::Shell& shell, const FinishedDownloads& finished,
                          std::string_view target) {
  const auto number = decode_positive_target(target);
  const auto file = number ? finished.find(*number) : std::nullopt;
  if (!file) return;
  shell.withdraw_notification(download_notification_tag(*number));
  shell.show_in_folder(*file);
}

}  // namespace quillora
