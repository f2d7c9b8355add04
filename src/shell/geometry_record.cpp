/*
 * Turns a window's geometry into a line of JSON and back, and keeps it in a file. Loading passes
 * the text through parse_geometry, which checks each field and gives a complete record or nullopt,
 * never a partly filled one. Saving goes through the atomic replacement, so a failed save leaves
 * the earlier record in place.
 */
#include "shell/geometry_record.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "shell/atomic_file.h"

namespace quillora {
namespace {

// Larger than any real screen, small enough that sums of coordinates cannot overflow.
constexpr long long kMaxExtent = 1 << 20;

// nullopt when the key is missing, the value is not a JSON integer (800.0 is not) or it lies
// outside low to high, both included.
std::optional<int> integer_field(const nlohmann::json& object, const char* key, long long low,
                                 long long high) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  long long value = 0;
  if (it->is_number_unsigned()) {
    auto u = it->get<unsigned long long>();
    // Compared before the cast: 18446744073709551615 would otherwise turn into -1, a valid x.
    if (u > static_cast<unsigned long long>(high)) return std::nullopt;
    value = static_cast<long long>(u);
  } else {
    value = it->get<long long>();
  }
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> bool_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace

std::string serialize_geometry(const GeometryRecord& r) {
  nlohmann::json j = {{"width", r.width}, {"height", r.height},       {"x", r.x},
                      {"y", r.y},         {"maximized", r.maximized}, {"fullscreen", r.fullscreen}};
  return j.dump() + "\n";
}

std::optional<GeometryRecord> parse_geometry(std::string_view text) {
  // Malformed text gives a discarded value instead of an exception, and is_object is false for
  // that too.
  auto j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  auto width = integer_field(j, "width", 1, kMaxExtent);
  auto height = integer_field(j, "height", 1, kMaxExtent);
  auto x = integer_field(j, "x", -kMaxExtent, kMaxExtent);
  auto y = integer_field(j, "y", -kMaxExtent, kMaxExtent);
  auto maximized = bool_field(j, "maximized");
  auto fullscreen = bool_field(j, "fullscreen");
  if (!width || !height || !x || !y || !maximized || !fullscreen) return std::nullopt;
  return GeometryRecord{*width, *height, *x, *y, *maximized, *fullscreen};
}

std::optional<GeometryRecord> load_geometry(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return parse_geometry(text.str());
}

bool save_geometry(const std::filesystem::path& file, const GeometryRecord& record) {
  std::error_code ec;
  // A bare file name has no folder to create, and ec then stays clear.
  if (const auto folder = file.parent_path(); !folder.empty()) {
    std::filesystem::create_directories(folder, ec);
  }
  return !ec && replace_file_atomically(file, serialize_geometry(record));
}

}  // namespace quillora
