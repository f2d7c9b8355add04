// Files that the user hands to a page, dropped on it or pasted into it: what
// a back end may pass on, judged from what the file system says of each file
// before a byte of it is read, and what the window tells of those refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::shell {

// At most this much in all, for one drop or paste: the page gets the files
// inside one evaluated script, about four thirds of their size.
inline constexpr std::uint64_t kMaxPageFilesBytes = 32ull * 1024 * 1024;

// What the file system says a name is, following links: a link to a folder
// is a folder.
enum class PageFileKind { kRegular, kDirectory, kOther /* device, FIFO, socket */, kMissing };

enum class PageFileRefusal {
  kNotAFile,    // a folder, a device, a FIFO, a socket, or nothing at all
  kTooLarge,    // it would take the drop or paste past kMaxPageFilesBytes
  kUnreadable,  // refused by the system, or changed while read
};

// Whether a file of `kind` and `size` bytes may follow `taken` bytes already
// taken for the same drop or paste; nullopt: it may.
std::optional<PageFileRefusal> judge_page_file(PageFileKind kind, std::uint64_t size,
                                               std::uint64_t taken);

// The window's notice when files were refused: the first refused by its
// name and why, and how many others were refused with it.
std::string refused_page_files_notice(std::string_view first_name, PageFileRefusal why,
                                      std::size_t refused);

}  // namespace quillora::shell
