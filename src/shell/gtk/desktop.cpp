// The desktop facilities of the shell: notifications, handing addresses to
// the system's default handlers, and the user's folders.
#include <gio/gio.h>

#include <string>

#include "app/notification_text.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/notification_server.h"

namespace quillora::gtk {

bool GtkShell::notify(std::string_view title, std::string_view body) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  g_autoptr(GNotification) notification = g_notification_new(std::string(title).c_str());
  // A candidate's text shows as written, also where the server reads markup.
  const std::string text = body_read_as_markup(G_APPLICATION(app_)) ? escape_body_markup(body)
                                                                    : std::string(body);
  g_notification_set_body(notification, text.c_str());
  // No id: every notification is its own and none replaces another.
  g_application_send_notification(G_APPLICATION(app_), nullptr, notification);
  return true;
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
