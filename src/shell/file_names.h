// The numbered names of files saved beside one another ("informe (1).pdf"):
// the rules choose a free name with them, and a back end that must take a
// name atomically (its web view overwrites whatever is there) goes on with
// the same numbering when another program took it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

inline constexpr std::string_view kDefaultDownloadName = "descarga";

// The longest file name, in bytes, that the file systems in use hold.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A file name split for numbering: "datos.tar.gz" is "datos.tar" and "gz";
// ".env" and "notas" have no extension; "x." has an empty one.
struct FileNameParts {
  std::string stem;
  std::optional<std::string> extension;
};
FileNameParts split_file_name(std::string_view name);

// "stem (n).ext", or "stem (n)" when there is no extension; n 0 gives the
// name itself. A name longer than kMaxFileNameBytes loses the end of its stem
// (never half a character) so that the number and the extension stay.
std::string numbered_file_name(const FileNameParts& parts, std::uint64_t n);

}  // namespace quillora
