// Geometry in physical pixels: scaling 96-DPI units, centring, and the
// remembered record to and from a window placement.
#include "shell/windows/dpi_geometry.h"

#include <gtest/gtest.h>

namespace quillora::shell::windows {
namespace {

// Checks the arithmetic between 96-DPI units and physical pixels on which remembering and
// restoring a window rests. record_of turns a placement and a client size into a record, and
// frame_of turns a record back into an outer rectangle. Sizes scale with the DPI, while a record's
// corner stays in physical coordinates. Frame thickness is the system's choice, so it is compared
// and not fixed.
TEST(DpiGeometry, UnitsScaleToTheMonitorsDpiAndBack) {
  struct Case {
    int units;
    UINT dpi;
    int physical;
  };
  // 801 units at 144 DPI are 1201.5 pixels and give 1202, so a half rounds up instead of being cut
  // off.
  for (auto c : {Case{800, 96, 800}, Case{800, 120, 1000}, Case{800, 144, 1200},
                 Case{801, 144, 1202}, Case{800, 192, 1600}, Case{0, 144, 0}}) {
    EXPECT_EQ(to_physical(c.units, c.dpi), c.physical) << c.units << " at " << c.dpi;
  }
  EXPECT_EQ(to_units(1200, 144), 800);
  EXPECT_EQ(to_units(1000, 120), 800);
  EXPECT_EQ(to_units(640, 0), 640);  // no DPI known: taken as 96
}

TEST(DpiGeometry, CentringKeepsTheWindowInsideTheWorkArea) {
  struct Case {
    RECT work;
    Size outer;
    Point corner;
  };
  // On the second monitor x is 1920 + (1920 - 800) / 2 = 2480. For the oversized window (1024 -
  // 1200) / 2 would be -88, so the corner is held at the area's own, 0.
  for (auto c : {Case{{0, 0, 1920, 1040}, {800, 600}, {560, 220}},
                 Case{{1920, 0, 3840, 1080}, {800, 600}, {2480, 240}},  // a second monitor
                 Case{{0, 0, 1024, 700}, {1200, 900}, {0, 0}},          // larger than the area
                 Case{{-1280, 100, 0, 1100}, {1280, 200}, {-1280, 500}}}) {
    EXPECT_EQ(centered_in(c.work, c.outer), c.corner);
  }
}

TEST(DpiGeometry, TheFrameIsLargerThanTheClientAreaAndGrowsWithDpi) {
  Size at96 = outer_for_inner({800, 600}, WS_OVERLAPPEDWINDOW, 0, 96);
  Size at192 = outer_for_inner({1600, 1200}, WS_OVERLAPPEDWINDOW, 0, 192);
  EXPECT_GT(at96.width, 800);
  EXPECT_GT(at96.height, 600);
  EXPECT_GE(at192.width - 1600, at96.width - 800);
}

TEST(DpiGeometry, TheRecordKeepsUnitsTheCornerAndTheMaximizedState) {
  struct Case {
    UINT show;
    UINT flags;
    bool maximized;
  };
  // A minimized window's show command no longer tells whether it was maximized before; only the
  // flag does.
  for (auto c :
       {Case{SW_SHOWNORMAL, 0, false}, Case{SW_SHOWMAXIMIZED, 0, true},
        Case{SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, true}, Case{SW_SHOWMINIMIZED, 0, false}}) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = c.show;
    placement.flags = c.flags;
    // This rectangle is 900 high, but the record takes the client size passed in: 870 * 96 / 144 =
    // 580. The negative corner, left of the primary monitor, is kept unscaled.
    placement.rcNormalPosition = {-1900, 40, -700, 940};
    GeometryRecord record = record_of(placement, {1200, 870}, 144);
    EXPECT_EQ(record.width, 800);
    EXPECT_EQ(record.height, 580);
    EXPECT_EQ(record.x, -1900);
    EXPECT_EQ(record.y, 40);
    EXPECT_EQ(record.maximized, c.maximized) << c.show;
  }
}

TEST(DpiGeometry, AFrameFromTheRecordHasItsCornerAndTheScaledSize) {
  GeometryRecord record{800, 600, 100, 50, false, false};
  RECT frame = frame_of(record, WS_OVERLAPPEDWINDOW, 0, 144);
  Size outer = outer_for_inner({1200, 900}, WS_OVERLAPPEDWINDOW, 0, 144);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, outer.width);
  EXPECT_EQ(frame.bottom - frame.top, outer.height);
}

TEST(DpiGeometry, AFrameOffEveryMonitorIsNotReachable) {
  EXPECT_TRUE(reachable({100, 100, 900, 700}));
  EXPECT_FALSE(reachable({-30000, -30000, -29000, -29000}));
  EXPECT_FALSE(reachable({30000, 100, 31000, 700}));
}

}  // namespace
}  // namespace quillora::shell::windows
