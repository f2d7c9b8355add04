// The desktop facilities of the shell: notifications, handing addresses to
// the system's default handlers, and the user's folders.
#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/notification_sender.h"

namespace quillora::gtk {

bool GtkShell::notify(std::string_view title, std::string_view body) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->send(title, body);
}

bool GtkShell::open_external(std::string_view url) {
  return g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, nullptr);
}

// The user's download folder; when the user has none (xdg-user-dirs sets a
// folder it disables to the home folder itself, where a download could land
// among the user's start-up files), "Downloads" in the home folder, made for
// the user alone. Never the shared temporary folder.
std::optional<std::filesystem::path> GtkShell::downloads_dir() {
  const std::filesystem::path home = g_get_home_dir();
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::error_code error;
  if (folder && *folder && std::filesystem::path(folder) != home &&
      !std::filesystem::equivalent(folder, home, error)) {
    return std::filesystem::path(folder);
  }
  const std::filesystem::path own = home / "Downloads";
  if (g_mkdir_with_parents(own.c_str(), 0700) != 0) return std::nullopt;
  return own;
}

std::filesystem::path GtkShell::temp_dir() { return g_get_tmp_dir(); }

}  // namespace quillora::gtk
