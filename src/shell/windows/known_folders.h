// The user's folders, as the system names them (known folders): the
// program's profile under the local application data folder, named after the
// application identifier, and the user's own Downloads folder.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quillora::shell::windows {

// %LOCALAPPDATA%\<app_id>, not created; nullopt when the system names none.
std::optional<std::filesystem::path> profile_folder(const std::wstring& app_id);

// The user's Downloads folder (FOLDERID_Downloads), made when missing;
// nullopt when there is none. The known folder is the user's own, never a
// shared one.
std::optional<std::filesystem::path> downloads_folder();

}  // namespace quillora::shell::windows
