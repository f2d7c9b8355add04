// What the desktop offers the shell beyond its windows: handing addresses and
// files to the system's handlers and the file manager, and the user's folders.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillora::gtk {

// The file manager that owns org.freedesktop.FileManager1 opens the folder
// with the file selected; without one (or when it fails), the folder is
// opened by the system's handler for folders.
bool show_in_file_manager(GApplication* app, const std::filesystem::path& file);

// The system's default handler for the address's scheme.
bool open_with_default_handler(std::string_view url);

// The user's download folder; when the user has none (xdg-user-dirs sets a
// folder it disables to the home folder itself, where a download could land
// among the user's start-up files), "Downloads" in the home folder, made for
// the user alone. Never the shared temporary folder.
std::optional<std::filesystem::path> user_downloads_folder();

}  // namespace quillora::gtk
