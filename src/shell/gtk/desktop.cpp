/*
 * Hands files and addresses to the desktop through GIO and picks the folder for downloads. Showing
 * a file asks the file manager over D-Bus without blocking, and falls back to the launcher that
 * also opens plain addresses. The folder lookup uses neither.
 */
#include "shell/gtk/desktop.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/gtk/process_environment.h"

namespace quillora::gtk {
namespace {

// How long the file manager may take to answer before the folder opens
// instead, so that the user's click always shows something.
constexpr int kFileManagerTimeoutMs = 5000;

// The handler runs with the user's environment, not the one the program
// settled for its own processes.
bool launch_default_for_uri(const char* uri) {
  g_autoptr(GAppLaunchContext) context = new_user_launch_context();
  return g_app_info_launch_default_for_uri(uri, context, nullptr);
}

}  // namespace

bool show_in_file_manager(GApplication* app, const std::filesystem::path& file) {
  g_autofree char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  g_autofree char* folder = g_filename_to_uri(file.parent_path().c_str(), nullptr, nullptr);
  // A relative path has no file URI, so it stops here before anything is sent.
  if (!uri || !folder) return false;
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (!bus) return launch_default_for_uri(folder);
  const char* const uris[] = {uri, nullptr};
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Owns the string released by g_steal_pointer below, which must outlive the function;
        // freed here on success and failure alike.
        g_autofree char* folder_uri = static_cast<char*>(data);
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) launch_default_for_uri(folder_uri);
      },
      g_steal_pointer(&folder));
  // True means the request was queued, not that a folder appeared.
  return true;
}

bool open_with_default_handler(std::string_view url) {
  // The copy supplies the terminating null a string_view may lack.
  return launch_default_for_uri(std::string(url).c_str());
}

std::optional<std::filesystem::path> user_downloads_folder() {
  const std::filesystem::path home = g_get_home_dir();
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::error_code error;
  // Comparing paths misses aliases: "/home/ana/" differs from "/home/ana", but equivalent()
  // matches them. With an error code it returns false instead of throwing.
  if (folder && *folder && std::filesystem::path(folder) != home &&
      !std::filesystem::equivalent(folder, home, error)) {
    return std::filesystem::path(folder);
  }
  const std::filesystem::path own = home / "Downloads";
  // Also 0 when the folder already exists, whose mode then stays unchanged.
  if (g_mkdir_with_parents(own.c_str(), 0700) != 0) return std::nullopt;
  return own;
}

}  // namespace quillora::gtk
