// Replacing a small file so that a crash or power loss in the middle leaves
// either the old contents or the new, never a mix. One implementation a
// platform: atomic_file_posix.cpp, atomic_file_windows.cpp.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillora {

// Writes `contents` to a temporary file beside `file`, flushes it to disk and
// moves it over `file`, in a folder that exists. false when any step
// fails, in which case `file` is left as it was and no temporary file stays.
bool replace_file_atomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace quillora
