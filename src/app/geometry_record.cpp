#include "app/geometry_record.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace quillora {
namespace {

// Larger than any real screen, small enough that sums of coordinates cannot overflow.
constexpr long long kMaxExtent = 1 << 20;

std::optional<int> integer_field(const nlohmann::json& object, const char* key, long long low,
                                 long long high) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  long long value = 0;
  if (it->is_number_unsigned()) {
    auto u = it->get<unsigned long long>();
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

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
#ifdef _WIN32
    const int n = ::_write(fd, data.data(), static_cast<unsigned>(std::min<size_t>(data.size(), 1 << 20)));
#else
    const ssize_t n = ::write(fd, data.data(), data.size());
#endif
    if (n < 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The few file operations that differ between POSIX and Windows.
#ifdef _WIN32
int make_temp_file(std::string& name) {
  if (::_mktemp_s(name.data(), name.size() + 1) != 0) return -1;
  return ::_open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
bool flush_and_close(int fd) {
  const bool flushed = ::_commit(fd) == 0;
  return (::_close(fd) == 0) && flushed;
}
// Replaces an existing file too, and returns once the move is on disk.
bool replace_file(const std::string& from, const std::filesystem::path& to) {
  return ::MoveFileExW(std::filesystem::path(from).c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void remove_file(const std::string& name) { ::_unlink(name.c_str()); }
void sync_folder(const std::filesystem::path&) {}
#else
int make_temp_file(std::string& name) { return ::mkstemp(name.data()); }
bool flush_and_close(int fd) {
  const bool flushed = ::fsync(fd) == 0;
  return (::close(fd) == 0) && flushed;
}
bool replace_file(const std::string& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}
void remove_file(const std::string& name) { ::unlink(name.c_str()); }
// Makes a rename in the folder durable.
void sync_folder(const std::filesystem::path& folder) {
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}
#endif

}  // namespace

std::string serialize_geometry(const GeometryRecord& r) {
  nlohmann::json j = {{"width", r.width}, {"height", r.height},       {"x", r.x},
                      {"y", r.y},         {"maximized", r.maximized}, {"fullscreen", r.fullscreen}};
  return j.dump() + "\n";
}

std::optional<GeometryRecord> parse_geometry(std::string_view text) {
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
  auto folder = file.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return false;

  std::string temp = file.string() + ".XXXXXX";
  int fd = make_temp_file(temp);
  if (fd < 0) return false;
  const bool written = write_all(fd, serialize_geometry(record));
  bool ok = flush_and_close(fd) && written;
  if (ok) ok = replace_file(temp, file);
  if (!ok) {
    remove_file(temp);
    return false;
  }
  sync_folder(folder);
  return true;
}

}  // namespace quillora
