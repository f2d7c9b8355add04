/*
 * Checks that a window's size, position and two state flags survive being turned into JSON and
 * back, and that damaged input gives no record at all instead of a partial one. The first tests
 * use only the text form; the GeometryFile tests add the disk, each in a folder of its own.
 * Together they pin what a caller can rely on: loading yields a whole record or nullopt, and a
 * save that fails leaves the earlier record readable.
 */
#include "shell/geometry_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The rows cover negative positions, as on a screen left of or above the main one, each flag alone
// and both together, the smallest size, and positions of 1048576 (1 << 20) either way.
TEST(GeometryRecord, SerializedRecordParsesBackUnchanged) {
  const GeometryRecord records[] = {
      {1360, 880, 120, 60, false, false},
      {1000, 560, -1920, -40, true, false},
      {800, 600, 0, 0, false, true},
      {1, 1, 1 << 20, -(1 << 20), true, true},
  };
  for (const auto& r : records) {
    EXPECT_EQ(parse_geometry(serialize_geometry(r)), r) << serialize_geometry(r);
  }
}

TEST(GeometryRecord, ParseRejectsIncompleteOrSenselessRecords) {
  const std::string good =
      R"({"width":1360,"height":880,"x":10,"y":20,"maximized":false,"fullscreen":true})";
  // Asserted, because the rejections below prove nothing unless a well-formed record parses.
  ASSERT_EQ(parse_geometry(good), (GeometryRecord{1360, 880, 10, 20, false, true}));
  EXPECT_EQ(parse_geometry(R"({"fullscreen":false,"maximized":true,"y":2,"x":1,"height":5,)"
                           R"("width":4,"other":"ignored"})"),
            (GeometryRecord{4, 5, 1, 2, true, false}))
      << "key order and extra keys do not matter";

  // Several rows would pass if values were converted instead of checked: 1360.5 would be cut to
  // 1360, 1 would become true, and 18446744073709551615 would wrap to -1 as a signed 64-bit
  // number.
  const struct {
    const char* text;
    const char* why;
  } bad[] = {
      {"", "empty file"},
      {"{", "cut short by a crash"},
      {"null", "not an object"},
      {"[1360,880,0,0,false,false]", "array"},
      {R"({"width":1360,"height":880,"x":0,"y":0,"maximized":false})", "missing key"},
      {R"({"width":"1360","height":880,"x":0,"y":0,"maximized":false,"fullscreen":false})",
       "number as string"},
      {R"({"width":1360.5,"height":880,"x":0,"y":0,"maximized":false,"fullscreen":false})",
       "fraction"},
      {R"({"width":0,"height":880,"x":0,"y":0,"maximized":false,"fullscreen":false})",
       "zero width"},
      {R"({"width":1360,"height":-880,"x":0,"y":0,"maximized":false,"fullscreen":false})",
       "negative height"},
      {R"({"width":1360,"height":880,"x":99999999999,"y":0,"maximized":false,"fullscreen":false})",
       "position beyond any screen"},
      {R"({"width":18446744073709551615,"height":880,"x":0,"y":0,"maximized":false,)"
       R"("fullscreen":false})",
       "huge unsigned"},
      {R"({"width":1360,"height":880,"x":0,"y":0,"maximized":1,"fullscreen":false})",
       "number as flag"},
  };
  for (const auto& c : bad) EXPECT_EQ(parse_geometry(c.text), std::nullopt) << c.why;
}

class GeometryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus a random number, so test runs going on side by side don't share a folder and
    // upset the entry counts.
    dir_ = fs::temp_directory_path() / ("quillora-geometry-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Bypasses save_geometry to plant content it would not write. The stream is a temporary, so the
  // file is flushed and closed before the next statement reads it.
  static void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // Counts direct children only; the empty braces stand for the end iterator.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(GeometryFile, SaveThenLoadKeepsTheLatestRecordAndLeavesNoTemporaryFile) {
  const auto file = dir_ / "nested" / "app" / "window-state.json";
  EXPECT_EQ(load_geometry(file), std::nullopt) << "nothing saved yet";

  const GeometryRecord first{1360, 880, 100, 50, false, false};
  const GeometryRecord second{1200, 700, 300, 200, true, false};
  ASSERT_TRUE(save_geometry(file, first)) << "creates the missing folders";
  EXPECT_EQ(load_geometry(file), first);
  ASSERT_TRUE(save_geometry(file, second));
  EXPECT_EQ(load_geometry(file), second);
  // Counts beside the file itself, since entries() would see only "nested". One entry after two
  // saves means the second replaced the first.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1);
}

TEST_F(GeometryFile, CorruptOrUnreadableFileLoadsAsNothing) {
  const auto file = dir_ / "window-state.json";
  write(file, R"({"width":1360,"height":88)");
  EXPECT_EQ(load_geometry(file), std::nullopt);
  EXPECT_EQ(load_geometry(dir_), std::nullopt) << "a folder is no record";
}

TEST_F(GeometryFile, FailedSaveKeepsThePreviousRecord) {
  const auto file = dir_ / "window-state.json";
  const GeometryRecord kept{1360, 880, 100, 50, false, false};
  ASSERT_TRUE(save_geometry(file, kept));
  // A temporary file abandoned by an interrupted save changes nothing.
  write(dir_ / "window-state.json.abc123", "{");
  EXPECT_EQ(load_geometry(file), kept);

  // The rename cannot replace a non-empty folder: the save fails cleanly.
  const auto blocked = dir_ / "blocked.json";
  fs::create_directories(blocked / "inside");
  // Three entries by now: the saved record, the abandoned temporary file and the blocked folder. A
  // leftover from the failed save would make it four.
  const size_t before = entries();
  EXPECT_FALSE(save_geometry(blocked, kept));
  EXPECT_EQ(entries(), before) << "no temporary file is left behind";
  EXPECT_EQ(load_geometry(file), kept);
}

}  // namespace
}  // namespace quillora
