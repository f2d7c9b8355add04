#include "app/poll.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_shell.h"

namespace quillora {
namespace {

using testing::FakeShell;

constexpr const char* kServiceOrigin = "https://app.example.com";

void open_window(FakeShell& shell, const std::string& label, std::optional<std::string> address) {
  shell::WindowSpec spec;
  spec.label = label;
  ASSERT_TRUE(shell.create_window(spec).ok());
  shell.fake(label)->current_url = std::move(address);
}

TEST(PollCycle, PollsOnlyWhileTheMainWindowShowsTheServicesDocument) {
  struct Case {
    std::string label;                   // the one open window
    std::optional<std::string> address;  // nullopt: unreadable
    bool polled;
  };
  const std::vector<Case> cases = {
      {"main", "https://app.example.com/admin/conversations", true},
      {"main", "https://app.example.com:443/login?x#y", true},  // the default port
      {"main", "https://APP.example.com/", true},
      // The service host on another scheme or port is another origin, whose
      // page could define the poll global.
      {"main", "http://app.example.com/admin", false},
      {"main", "https://app.example.com:8443/admin", false},
      {"main", "quillora://app/index.html", false},  // the start page
      {"main", "https://sub.app.example.com/admin", false},
      {"main", "https://app.example.com.evil.net/", false},
      {"main", "https://www.paypal.com/checkout", false},
      {"main", "about:blank", false},
      {"main", "data:text/html,app.example.com", false},
      {"main", "not a url", false},
      {"main", std::nullopt, false},
      {"conv-7", "https://app.example.com/admin/conversations/7", false},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    open_window(shell, c.label, c.address);
    poll_cycle(shell, kServiceOrigin);
    shell.run_posted();
    const auto& scripts = shell.created.front()->scripts;
    const auto want =
        c.polled ? std::vector<std::string>{std::string(kPollCall)} : std::vector<std::string>{};
    EXPECT_EQ(scripts, want) << c.label << " at " << c.address.value_or("(unreadable)");
  }
}

TEST(PollCycle, GoesByTheCommittedDocumentNotTheAddressShown) {
  struct Case {
    std::optional<std::string> committed;  // nullopt: no document yet
    bool polled;
  };
  const std::vector<Case> cases = {
      {"https://app.example.com/admin", true},
      {"https://evil.example/admin", false},  // the service's address, another's document
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    open_window(shell, "main", "https://app.example.com/admin");
    shell.fake("main")->committed_url = c.committed;
    poll_cycle(shell, kServiceOrigin);
    shell.run_posted();
    EXPECT_EQ(shell.created.front()->scripts.size(), c.polled ? 1u : 0u)
        << c.committed.value_or("(none)");
  }
}

TEST(PollCycle, TheEvaluationFindsTheMainWindowWhenItRunsOnTheUiThread) {
  FakeShell shell;
  open_window(shell, "main", "https://app.example.com/admin");
  poll_cycle(shell, kServiceOrigin);
  EXPECT_TRUE(shell.created.front()->scripts.empty());  // nothing before the UI thread runs it
  shell.created.front()->close();                       // closed in between
  shell.run_posted();
  EXPECT_TRUE(shell.created.front()->scripts.empty());
}

TEST(PollLoop, WaitsFiveSecondsThenPollsEveryTwentyWhateverEachCycleFinds) {
  FakeShell shell;
  open_window(shell, "main", "https://app.example.com/admin");
  auto main = shell.created.front();
  // Each sleep records its length and how many cycles had run; the fifth is
  // cut short by a stop request, which ends the loop. Between sleeps the
  // window's state changes as a user would.
  std::vector<std::pair<long, int>> sleeps;
  int cycles = 0;
  const Sleeper sleeper = [&](std::chrono::milliseconds d) {
    cycles += static_cast<int>(shell.posted.size());
    shell.run_posted();  // the cycle's document check runs on the UI thread
    sleeps.emplace_back(
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(d).count()), cycles);
    if (sleeps.size() == 2) main->fail_operations = true;  // evaluation and address fail
    if (sleeps.size() == 3) main->fail_operations = false;
    if (sleeps.size() == 4) main->close();
    return sleeps.size() < 5;
  };
  run_poll_loop(shell, kServiceOrigin, sleeper);
  EXPECT_EQ(sleeps,
            (std::vector<std::pair<long, int>>{{5, 0}, {20, 1}, {20, 2}, {20, 3}, {20, 4}}));
  // Polled in cycles 1 and 3; cycle 2 could not read the document, cycle 4 had no main window.
  EXPECT_EQ(main->scripts,
            (std::vector<std::string>{std::string(kPollCall), std::string(kPollCall)}));
}

TEST(PollThread, StopsDuringItsFirstPauseAndJoinsWhenDestroyed) {
  FakeShell shell;
  open_window(shell, "main", "https://app.example.com/admin");
  auto thread = start_poll_thread(shell, std::string(kServiceOrigin));
  ASSERT_TRUE(thread.ok());
  ASSERT_TRUE(thread.value().joinable());
  thread.value() = std::jthread();  // stop request, then join: the 5 s pause is cut short
  EXPECT_TRUE(shell.posted.empty());
}

}  // namespace
}  // namespace quillora
