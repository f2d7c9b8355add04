/*
 * Builds a fresh fake shell for each case, opens one window per focus entry, sets what each window
 * reports and then asks user_in_app, which needs one open window known to have the focus.
 */
#include "app/user_presence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"

namespace quillora {
namespace {

using testing::FakeShell;

TEST(UserPresence, InTheAppWhenOneOfItsWindowsHasTheFocus) {
  struct Case {
    std::string what;
    std::vector<std::optional<bool>> focus;  // of each window, in order
    bool closed_last = false;                // the last window is closed
    bool in_app;
  };
  const std::vector<Case> cases = {
      {"no window", {}, false, false},
      {"none focused", {false, false}, false, false},
      {"the second focused", {false, true}, false, true},
      {"focus that cannot be read", {std::nullopt}, false, false},
      {"only a closed window had it", {false, true}, true, false},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    for (std::size_t i = 0; i < c.focus.size(); ++i) {
      shell::WindowSpec spec;
      spec.label = "w" + std::to_string(i);
      ASSERT_TRUE(shell.create_window(std::move(spec)).ok());
      shell.created.back()->is_focused = c.focus[i];
    }
    // The closed window still reports focus, so this case passes only if closed windows are left
    // out. A case that sets closed_last needs at least one window, because back() on an empty list
    // is undefined.
    if (c.closed_last) shell.created.back()->open = false;
    EXPECT_EQ(user_in_app(shell), c.in_app) << c.what;
  }
}

}  // namespace
}  // namespace quillora
