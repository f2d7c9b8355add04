// The UI thread's loop: tasks from other threads in order, delayed tasks
// never inside the call, and nothing accepted once the loop is gone.
#include "shell/windows/ui_thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillora::shell::windows {
namespace {

using namespace std::chrono_literals;

// Runs the UI loop on the test's own thread and checks what it does with tasks posted before and
// during the run. A task ends the loop by calling quit, whose number becomes the result of run.
// The tasks write to locals without a lock, because they all execute on the one thread that later
// reads them.
TEST(UiThread, TasksPostedFromAnotherThreadRunOnTheUiThreadInOrder) {
  UiThread ui;
  auto ui_id = std::this_thread::get_id();
  std::vector<int> seen;
  bool all_on_ui = true;
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(ui.post([&, i] {
        all_on_ui = all_on_ui && std::this_thread::get_id() == ui_id;
        seen.push_back(i);
      }));
    }
    // Posted last from the same thread, so with tasks kept in order the loop ends only after all
    // hundred have run.
    ui.post([&] { ui.quit(7); });
  });
  EXPECT_EQ(ui.run(), 7);
  other.join();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
  EXPECT_TRUE(all_on_ui);
}

TEST(UiThread, ADelayedTaskRunsAfterItsDelayAndNeverInsideTheCall) {
  UiThread ui;
  std::vector<std::string> order;
  auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration late{}, early{};
  ASSERT_TRUE(ui.post_after(150ms, [&] {
    late = std::chrono::steady_clock::now() - start;
    order.push_back("150");
    ui.quit(0);
  }));
  // Posted second but due first, so the order seen must come from the delays and not from the
  // order of the calls.
  ASSERT_TRUE(ui.post_after(0ms, [&] {
    early = std::chrono::steady_clock::now() - start;
    order.push_back("0");
  }));
  // Even a delay of zero must wait for the loop, so this entry comes first.
  order.push_back("after the calls");
  EXPECT_EQ(ui.run(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"after the calls", "0", "150"}));
  EXPECT_GE(late, 140ms);  // timer resolution
  EXPECT_LT(early, late);
}

TEST(UiThread, NothingIsAcceptedOnceTheLoopHasEnded) {
  UiThread ui;
  ui.post([&] { ui.quit(0); });
  EXPECT_EQ(ui.run(), 0);
  bool ran = false;
  EXPECT_FALSE(ui.post([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillora::shell::windows
