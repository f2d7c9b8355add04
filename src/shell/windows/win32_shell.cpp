/*
 * Passes the shell's calls on: window calls to the web host, tasks to the UI thread, notifications
 * and the badge to the desktop integration, the rest to free functions. Host and desktop may both
 * be null, and their calls then answer with an error, a null pointer, an empty list or false.
 */
#include "shell/windows/win32_shell.h"

#include "shell/windows/known_folders.h"
#include "shell/windows/system_handover.h"

namespace quillora::shell::windows {

Win32Shell::Win32Shell(UiThread& ui) : ui_(ui) {}

Win32Shell::~Win32Shell() = default;

Expected<std::shared_ptr<Window>> Win32Shell::create_window(WindowSpec spec) {
  if (!host_) return Error{"las ventanas aún no se pueden abrir"};
  return host_->create_window(std::move(spec));
}

std::shared_ptr<Window> Win32Shell::find_window(std::string_view label) {
  return host_ ? host_->find_window(label) : nullptr;
}

std::vector<std::shared_ptr<Window>> Win32Shell::windows() {
  return host_ ? host_->windows() : std::vector<std::shared_ptr<Window>>{};
}

bool Win32Shell::post(std::function<void()> task) { return ui_.post(std::move(task)); }

bool Win32Shell::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  return ui_.post_after(delay, std::move(task));
}

bool Win32Shell::notify(const Notification& notification) {
  return desktop_ && desktop_->notify(notification);
}

bool Win32Shell::withdraw_notification(std::string_view tag) {
  return desktop_ && desktop_->withdraw_notification(tag);
}

bool Win32Shell::show_in_folder(const std::filesystem::path& file) {
  // Unqualified, the name would find this member and not the free function. The member windows()
  // does not interfere, since lookup before :: ignores functions.
  return windows::show_in_folder(file);
}

bool Win32Shell::set_badge(std::uint32_t count) { return desktop_ && desktop_->set_badge(count); }

bool Win32Shell::open_external(std::string_view url) { return open_with_system(url); }

std::optional<std::filesystem::path> Win32Shell::downloads_dir() { return downloads_folder(); }

}  // namespace quillora::shell::windows
