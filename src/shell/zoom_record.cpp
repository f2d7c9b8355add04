/*
 * Turns a zoom level into one line of text and back, and keeps that line in a file. Loading goes
 * through parse_zoom, so a damaged file gives no level at all and not a wrong one.
 */
#include "shell/zoom_record.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/atomic_file.h"

namespace quillora {

std::string serialize_zoom(double level) {
  char text[32];
  // to_chars ignores the locale and writes the shortest text that reads back as the same double,
  // so 1.25 gives "1.25".
  const auto end = std::to_chars(text, text + sizeof text, level);
  return std::string(text, end.ptr) + "\n";
}

std::optional<double> parse_zoom(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  double level = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  // The number must use up the whole text: "1.5x" is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Written as a negation so that NaN, which from_chars accepts, is refused too.
  if (!(level >= kMinZoom && level <= kMaxZoom)) return std::nullopt;
  return level;
}

std::optional<double> load_zoom(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return parse_zoom(text.str());
}

bool save_zoom(const std::filesystem::path& file, double level) {
  std::error_code ec;
  if (const auto folder = file.parent_path(); !folder.empty()) {
    std::filesystem::create_directories(folder, ec);
  }
  return !ec && replace_file_atomically(file, serialize_zoom(level));
}

}  // namespace quillora
