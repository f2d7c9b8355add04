// The inbox indicator: the count, an ended session or an unreachable list in
// the main window's title and on the badge, and the one notification about
// the session.
#include "app/inbox_indicator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"

namespace quillora {
namespace {

using testing::FakeShell;
using testing::FakeWindow;

constexpr const char* kOrigin = "https://svc.example";

// The session notifications the shell was asked to show, each checked whole.
std::size_t session_notifications(const FakeShell& shell) {
  std::size_t count = 0;
  for (const auto& n : shell.notification_records) {
    EXPECT_EQ(n.tag, "session");
    EXPECT_EQ(n.title, "Tu sesión en el servicio se cerró");
    EXPECT_EQ(n.body, "Vuelve a entrar para seguir recibiendo avisos.");
    EXPECT_EQ(n.action, shell::NotificationAction::kSignIn);
    EXPECT_TRUE(n.buttons.empty());
    ++count;
  }
  return count;
}

std::shared_ptr<FakeWindow> add_window(FakeShell& shell, std::string label) {
  shell::WindowSpec spec;
  spec.label = std::move(label);
  EXPECT_TRUE(shell.create_window(std::move(spec)).ok());
  return shell.created.back();
}

// One report of the poll: a count, or a state.
struct Report {
  std::optional<std::uint32_t> count;
  std::optional<InboxState> state;
};
Report count(std::uint32_t n) { return {n, std::nullopt}; }
Report state(InboxState s) { return {std::nullopt, s}; }

void apply(InboxIndicator& indicator, const Report& report) {
  if (report.count) indicator.counted(*report.count);
  if (report.state) indicator.set_state(*report.state);
}

TEST(InboxIndicator, TheCountInTheMainWindowsTitleAndOnTheLauncher) {
  struct Case {
    std::uint32_t count;
    const char* title;
    bool published;  // a badge sent: only when it changes
  };
  const Case cases[] = {
      {0, "Quillora", true},
      {1, "Quillora · 1 por atender", true},
      {5, "Quillora · 5 por atender", true},
      {5, "Quillora · 5 por atender", false},
      {4294967295u, "Quillora · 4294967295 por atender", true},
      {0, "Quillora", true},
  };
  FakeShell shell;
  auto main = add_window(shell, "main");
  auto conv = add_window(shell, "conv-4");
  conv->title = "Ana";
  InboxIndicator indicator(shell, kOrigin);
  std::vector<std::uint32_t> published;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    indicator.counted(c.count);
    if (c.published) published.push_back(c.count);
    EXPECT_EQ(main->title, c.title);
    EXPECT_EQ(shell.badges, published);
  }
  EXPECT_EQ(conv->title, "Ana");

  main->close();
  indicator.counted(3);  // without a main window nothing changes
  EXPECT_EQ(conv->title, "Ana");
  EXPECT_EQ(shell.badges, published);
}

TEST(InboxIndicator, AFailedTitleOrBadgeLeavesTheOtherAndTheBadgeIsSentAgain) {
  FakeShell shell;
  auto main = add_window(shell, "main");
  InboxIndicator indicator(shell, kOrigin);
  shell.fail_badge = true;
  indicator.counted(2);
  EXPECT_EQ(main->title, "Quillora · 2 por atender");

  shell.fail_badge = false;
  main->fail_operations = true;
  indicator.counted(2);  // the badge that failed goes out now
  EXPECT_EQ(shell.badges, std::vector<std::uint32_t>{2});
}

// A title that could not be set, or a new main window, gets the title again
// even though the report did not change.
TEST(InboxIndicator, AnUnchangedTitleIsSentAgainWhereItDidNotArrive) {
  FakeShell shell;
  auto main = add_window(shell, "main");
  InboxIndicator indicator(shell, kOrigin);
  main->fail_operations = true;
  indicator.counted(2);
  main->fail_operations = false;
  indicator.counted(2);
  EXPECT_EQ(main->titles_set, std::vector<std::string>{"Quillora · 2 por atender"});

  main->open = false;
  auto again = add_window(shell, "main");
  indicator.counted(2);
  EXPECT_EQ(again->titles_set, std::vector<std::string>{"Quillora · 2 por atender"});
}

TEST(InboxIndicator, TitleAndBadgeFollowTheLastReport) {
  const auto ended = InboxState::kSessionEnded;
  const auto unreachable = InboxState::kUnreachable;
  const auto failing = InboxState::kServiceError;
  struct Step {
    Report report;
    const char* title;
    std::uint32_t badge;
    bool notified;  // the session notification shown by this step
    bool told;      // the title set by this step: an unchanged one is not
  };
  const std::vector<Step> steps = {
      {count(3), "Quillora · 3 por atender", 3, false, true},
      {count(3), "Quillora · 3 por atender", 3, false, false},
      {state(ended), "Quillora · sesión cerrada", 0, true, true},
      {state(ended), "Quillora · sesión cerrada", 0, false, false},  // no change: told once
      {state(unreachable), "Quillora · sin conexión", 0, false, true},
      {state(ended), "Quillora · sesión cerrada", 0, true, true},  // a change into it again
      {count(0), "Quillora", 0, false, true},
      {state(unreachable), "Quillora · sin conexión", 0, false, true},
      {state(unreachable), "Quillora · sin conexión", 0, false, false},
      {state(failing), "Quillora · error del servicio", 0, false, true},
      {count(5), "Quillora · 5 por atender", 5, false, true},
      {state(ended), "Quillora · sesión cerrada", 0, true, true},
  };
  FakeShell shell;
  auto main = add_window(shell, "main");
  auto conv = add_window(shell, "conv-4");
  conv->title = "Ana";
  InboxIndicator indicator(shell, kOrigin);
  std::size_t notified = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const std::size_t titles_before = main->titles_set.size();
    apply(indicator, steps[i].report);
    EXPECT_EQ(main->title, steps[i].title);
    EXPECT_EQ(main->titles_set.size() - titles_before, steps[i].told ? 1u : 0u);
    ASSERT_FALSE(shell.badges.empty());
    EXPECT_EQ(shell.badges.back(), steps[i].badge);
    notified += steps[i].notified;
    EXPECT_EQ(session_notifications(shell), notified);
  }
  // The count after the session notifications withdrew them.
  EXPECT_EQ(shell.withdrawn, std::vector<std::string>{"session"});
  EXPECT_EQ(conv->title, "Ana");
}

TEST(InboxIndicator, TheSessionNotificationOnlyWhenNoWindowHasFocus) {
  struct Case {
    const char* focused;             // label of the focused window, or none
    std::optional<bool> conv_focus;  // nullopt: the focus cannot be read
    bool notified;
  };
  const std::vector<Case> cases = {
      {"", false, true},
      {"main", false, false},
      {"conv-4", true, false},
      {"", std::nullopt, true},  // unreadable focus counts as none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focused);
    FakeShell shell;
    auto main = add_window(shell, "main");
    auto conv = add_window(shell, "conv-4");
    main->is_focused = std::string(c.focused) == "main";
    conv->is_focused = c.conv_focus;
    InboxIndicator indicator(shell, kOrigin);
    indicator.counted(2);
    indicator.set_state(InboxState::kSessionEnded);
    EXPECT_EQ(main->title, "Quillora · sesión cerrada");
    EXPECT_EQ(session_notifications(shell), c.notified ? 1u : 0u);
    // Leaving the program afterwards does not tell it again.
    main->is_focused = false;
    conv->is_focused = false;
    indicator.set_state(InboxState::kSessionEnded);
    EXPECT_EQ(session_notifications(shell), c.notified ? 1u : 0u);
  }
}

TEST(InboxIndicator, WithoutAMainWindowNothingOnScreenButTheNotification) {
  FakeShell shell;
  auto conv = add_window(shell, "conv-4");
  conv->title = "Ana";
  InboxIndicator indicator(shell, kOrigin);
  indicator.set_state(InboxState::kUnreachable);
  indicator.set_state(InboxState::kSessionEnded);
  EXPECT_EQ(conv->title, "Ana");
  EXPECT_TRUE(shell.badges.empty());
  EXPECT_EQ(session_notifications(shell), 1u);
}

TEST(InboxIndicator, ClickingTheSessionNotificationBringsMainToTheAdminPage) {
  FakeShell shell;
  auto main = add_window(shell, "main");
  InboxIndicator indicator(shell, kOrigin);
  indicator.sign_in_clicked();
  EXPECT_EQ(main->navigations, std::vector<std::string>{"https://svc.example/admin"});
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));

  main->close();
  indicator.sign_in_clicked();  // no main window: nothing
}

TEST(InboxIndicator, FailuresOfTheShellAreIgnored) {
  FakeShell shell;
  auto main = add_window(shell, "main");
  main->fail_operations = true;
  shell.fail_badge = true;
  shell.fail_notify = true;
  InboxIndicator indicator(shell, kOrigin);
  indicator.set_state(InboxState::kSessionEnded);
  indicator.sign_in_clicked();
  main->fail_operations = false;
  indicator.counted(1);
  EXPECT_EQ(main->title, "Quillora · 1 por atender");
}

}  // namespace
}  // namespace quillora
