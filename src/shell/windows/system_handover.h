// What the program hands to the system: an address for the user's own
// handler (ShellExecuteExW) and a file shown selected in its folder. The
// rules decide which addresses and files; this only carries them out.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillora::shell::windows {

// Opens `url` with the system's handler for its scheme; false when the
// system could not. Refuses a text that is not one address (empty, spaces,
// control characters), so no argument can ride along.
bool open_with_system(std::string_view url);

// Shows `file` selected in its folder (SHOpenFolderAndSelectItems), or opens
// the folder when the file is gone.
bool show_in_folder(const std::filesystem::path& file);

}  // namespace quillora::shell::windows
