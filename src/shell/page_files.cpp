/*
 * Judges each file by kind and running byte total, without opening it, and words the Spanish
 * notice for those refused.
 */
#include "shell/page_files.h"

namespace quillora::shell {
namespace {

// A name longer than this is shortened in the notice, at a character's start.
constexpr std::size_t kShownNameBytes = 60;

std::string shown_name(std::string_view name) {
  if (name.size() <= kShownNameBytes) return std::string(name);
  // `name[end]` is the first byte cut off; a two-byte character at bytes 59 and 60 moves `end`
  // back to 59.
  std::size_t end = kShownNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "…";
}

}  // namespace

std::optional<PageFileRefusal> judge_page_file(PageFileKind kind, std::uint64_t size,
                                               std::uint64_t taken) {
  if (kind != PageFileKind::kRegular) return PageFileRefusal::kNotAFile;
  // Subtracting avoids overflow from a huge `size`, and the first test keeps the subtraction from
  // wrapping; after 30 MB, exactly 2 MB still fits.
  if (taken > kMaxPageFilesBytes || size > kMaxPageFilesBytes - taken)
    return PageFileRefusal::kTooLarge;
  return std::nullopt;
}

std::string refused_page_files_notice(std::string_view first_name, PageFileRefusal why,
                                      std::size_t refused) {
  std::string text = "No se añadió «" + shown_name(first_name) + "»";
  switch (why) {
    case PageFileRefusal::kNotAFile:
      text += ": no es un archivo";
      break;
    case PageFileRefusal::kTooLarge:
      // The figure is fixed text and must change with `kMaxPageFilesBytes`.
      text += ": los archivos pasan de 32 MB";
      break;
    case PageFileRefusal::kUnreadable:
      text += ": no se puede leer";
      break;
  }
  // `refused` includes the named file, so 4 gives "ni otros 3".
  if (refused == 2) text += " (ni otro más)";
  if (refused > 2) text += " (ni otros " + std::to_string(refused - 1) + ")";
  return text;
}

}  // namespace quillora::shell
