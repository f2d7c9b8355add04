// The remembered geometry of a window between runs: its size, position and
// states, kept as a small JSON file that is replaced atomically so that a
// crash in the middle of a write keeps the previous record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

struct GeometryRecord {
  int width = 0;  // inner size of the window when neither maximized nor full screen
  int height = 0;
  int x = 0;  // frame corner, in the platform's window coordinates
  int y = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const GeometryRecord&) const = default;
};

std::string serialize_geometry(const GeometryRecord& record);

// nullopt when the text is not a complete, sensible record.
std::optional<GeometryRecord> parse_geometry(std::string_view text);

// nullopt when the file is missing, unreadable or corrupt.
std::optional<GeometryRecord> load_geometry(const std::filesystem::path& file);

// Replaces `file` atomically (see atomic_file.h), creating its folder when
// needed; false when that fails, in
// which case the previous record is left as it was.
bool save_geometry(const std::filesystem::path& file, const GeometryRecord& record);

}  // namespace quillora
