#include "shell/file_names.h"

namespace quillora {
namespace {

// The first `max` bytes of UTF-8 `text`, never half a character.
std::string_view cut_to_bytes(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

FileNameParts split_file_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string numbered_file_name(const FileNameParts& parts, std::uint64_t n) {
  const std::string number = n == 0 ? std::string() : " (" + std::to_string(n) + ")";
  const std::string extension = parts.extension ? "." + *parts.extension : std::string();
  const std::size_t room = kMaxFileNameBytes - number.size();
  std::string name;
  if (extension.size() >= room) {
    // An extension that leaves no room is no extension worth keeping.
    name = std::string(cut_to_bytes(parts.stem + extension, room)) + number;
  } else {
    name = std::string(cut_to_bytes(parts.stem, room - extension.size())) + number + extension;
  }
  // A cut may end the name with a dot or a space, which Windows would drop.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name.empty() ? std::string(kDefaultDownloadName) : name;
}

}  // namespace quillora
