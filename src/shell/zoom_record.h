// The zoom level a kind of window keeps between windows and runs: one
// number in a small file beside the window-geometry record, replaced
// atomically like it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

inline constexpr double kMinZoom = 0.3;
inline constexpr double kMaxZoom = 5.0;

std::string serialize_zoom(double level);

// nullopt unless the text is one number from kMinZoom to kMaxZoom.
std::optional<double> parse_zoom(std::string_view text);

// nullopt when the file is missing, unreadable or corrupt.
std::optional<double> load_zoom(const std::filesystem::path& file);

// Replaces `file` atomically, creating its folder when needed; false when
// that fails, and the previous level stays.
bool save_zoom(const std::filesystem::path& file, double level);

}  // namespace quillora
