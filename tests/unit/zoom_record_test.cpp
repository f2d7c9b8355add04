/*
 * Checks the text form of a zoom level and its file: what parse_zoom accepts, that serialize_zoom
 * reads back exactly, and that load_zoom gives nothing for a missing or damaged file.
 */
#include "shell/zoom_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Both ends of the range, 0.3 and 5, are allowed. A line end may follow the number, but nothing
// else may stand around it.
TEST(ZoomRecord, ParsesOneLevelInRangeOnly) {
  const struct {
    const char* text;
    std::optional<double> level;
  } cases[] = {
      {"1.25\n", 1.25},       {"0.3", 0.3},          {"5", 5.0},
      {"1.1\r\n", 1.1},       {"", std::nullopt},    {"0.29", std::nullopt},
      {"5.01", std::nullopt}, {"nan", std::nullopt}, {"1.5 2", std::nullopt},
      {" 1.5", std::nullopt}, {"1,5", std::nullopt}, {"inf", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_zoom(c.text), c.level) << '"' << c.text << '"';
  for (const double level : {0.3, 0.67, 1.0, 1.1, 1.75, 5.0}) {
    EXPECT_EQ(parse_zoom(serialize_zoom(level)), level) << serialize_zoom(level);
  }
}

TEST(ZoomRecord, SaveMakesItsFolderAndTheLatestLevelLoads) {
  // The process id keeps runs at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("quillora-zoom-" + std::to_string(::getpid()));
  const fs::path file = dir / "profile" / "zoom-conversation";
  EXPECT_EQ(load_zoom(file), std::nullopt);
  ASSERT_TRUE(save_zoom(file, 1.5));
  ASSERT_TRUE(save_zoom(file, 0.8));
  EXPECT_EQ(load_zoom(file), 0.8);
  // Damaged text counts as no level, not as the last good one.
  std::ofstream(file) << "garbage";
  EXPECT_EQ(load_zoom(file), std::nullopt);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quillora
