// The inner size of a pop-up of the Windows back end, from what its page asked.
#include "shell/windows/popup_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::shell::windows {
namespace {

TEST(PopupSize, ThePagesSizeWithinTheScreenOrTheOpenersWhenItAskedForNone) {
  struct Case {
    const char* why;
    std::optional<Size> asked;
    Size room;
    Size expected;
  };
  const Size opener{900, 700};
  const std::vector<Case> cases = {
      {"asked for none: the opener's", std::nullopt, {1920, 1040}, opener},
      {"asked for a size that fits", Size{480, 360}, {1920, 1040}, {480, 360}},
      {"wider and taller than the screen", Size{5000, 4000}, {1920, 1040}, {1920, 1040}},
      {"smaller than the runtime takes", Size{20, 10}, {1920, 1040}, {100, 100}},
      {"a side of zero is no size", Size{0, 300}, {1920, 1040}, opener},
      {"a negative side is no size", Size{-5, 300}, {1920, 1040}, opener},
      {"an unknown screen limits nothing", Size{3000, 2000}, {0, 0}, {3000, 2000}},
      {"a screen smaller than the least still gets the least",
       Size{300, 300},
       {80, 60},
       {100, 100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(popup_inner_size(c.asked, opener, c.room), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace quillora::shell::windows
