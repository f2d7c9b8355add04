// The desktop facilities of the shell: notifications, handing addresses to
// the system's default handlers, and the user's folders.
#include <gio/gio.h>

#include <string>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/notification_sender.h"

namespace quillora::gtk {

bool GtkShell::notify(std::string_view title, std::string_view body) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->send(title, body);
}

bool GtkShell::notify_state(std::string_view tag, std::string_view title, std::string_view body) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->send_tagged(tag, title, body);
}

bool GtkShell::open_external(std::string_view url) {
  return g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, nullptr);
}

std::optional<std::filesystem::path> GtkShell::downloads_dir() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (!folder) return std::nullopt;
  return std::filesystem::path(folder);
}

std::filesystem::path GtkShell::temp_dir() { return g_get_tmp_dir(); }

}  // namespace quillora::gtk
