// The desktop facilities of the shell: notifications, handing addresses to
// the system's default handlers, and the user's folders.
#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/notification_sender.h"

namespace quillora::gtk {

bool GtkShell::notify(const shell::Notification& notification) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->send(notification);
}

bool GtkShell::withdraw_notification(std::string_view tag) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->withdraw(tag);
}

// The file manager that owns org.freedesktop.FileManager1 opens the folder
// with the file selected; without one, the folder is opened by the system's
// handler for folders.
bool GtkShell::show_in_folder(const std::filesystem::path& file) {
  g_autofree char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  g_autofree char* folder = g_filename_to_uri(file.parent_path().c_str(), nullptr, nullptr);
  if (!uri || !folder) return false;
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
  if (!bus) return g_app_info_launch_default_for_uri(folder, nullptr, nullptr);
  const char* const uris[] = {uri, nullptr};
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        g_autofree char* folder_uri = static_cast<char*>(data);
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) g_app_info_launch_default_for_uri(folder_uri, nullptr, nullptr);
      },
      g_steal_pointer(&folder));
  return true;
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
