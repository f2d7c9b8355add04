// The application delegate wired over the recording fake shell: setup, a
// second start, window events and the command path from page to window.
#include "app/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/announce.h"
#include "app/poll.h"
#include "app/window_kinds.h"
#include "fake_shell.h"
#include "reply_recorder.h"
#include "window_spec_checks.h"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using testing::FakeShell;

using Settled = testing::ReplyRecorder;

// Drives the application delegate through its entry points (setup, page commands, window, system
// and notification events, pop-up hooks) and checks what reaches the recording fake shell:
// windows, titles, scripts, strips, notifications and badges. Each test gets a new fixture, and
// setup() has to come first, because it creates the window labelled main that the later steps look
// up. Page commands go through send(), which also checks that each call is answered exactly once.
// Time comes from a field that tests move by hand, and work the application posts to the shell is
// run by run_posted() before its results are checked.
struct ApplicationTest : ::testing::Test {
  FakeShell shell;
  std::vector<std::string> polls_started;  // service hosts given to the poll starter
  // The delegate reads the time through a lambda over this field, so a test lets time pass by
  // adding to it instead of sleeping.
  std::chrono::steady_clock::time_point now{5000h};
  // Declared last because members are initialised in order and destroyed in reverse: the shell,
  // the list and the clock that the lambdas reach through this exist before the delegate and
  // outlive it.
  std::unique_ptr<shell::AppDelegate> app = make_application(
      shell, Settings{"https://svc.example", "svc.example", "quillora://app", "/*page script*/"},
      [this](shell::Shell& s, std::string host) {
        EXPECT_EQ(&s, &shell);
        polls_started.push_back(std::move(host));
        // An empty jthread passes for a started poll, so setup succeeds and no thread runs beside
        // the test.
        return shell::Expected<std::jthread>(std::jthread());
      },
      [this] { return now; });

  // Sends one command as a page in the window with that label would, and returns the answer,
  // resolved or rejected. The answer has to arrive before command() returns, since the count is
  // checked right after the call.
  Settled send(std::string name, std::string args, std::string label = "main",
               std::string page = "https://svc.example/admin/conversations") {
    Settled settled;
    app->command(
        shell::CommandCall{std::move(name), std::move(args), std::move(label), std::move(page)},
        settled.reply());
    EXPECT_EQ(settled.settlements, 1) << "settled once";
    return settled;
  }
};

TEST_F(ApplicationTest, SetupOpensTheMainWindowOnTheStartPageAndStartsThePoll) {
  ASSERT_TRUE(app->setup().ok());
  ASSERT_EQ(shell.created.size(), 1u);
  testing::expect_main_window_settings(shell.created[0]->spec);
  // The poll is given the first setting, scheme included, and not the bare host of the second one.
  EXPECT_EQ(polls_started, std::vector<std::string>{"https://svc.example"});
}

TEST_F(ApplicationTest, SetupFailuresAreReported) {
  // The shell's create error has to come back from setup() with its text unchanged.
  shell.fail_create = "no display";
  const auto error = app->setup();
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "no display");
  EXPECT_TRUE(polls_started.empty());  // no poll without a main window

  // A second delegate on its own shell, where the window can be created and only the poll starter
  // fails. The error can then come from that step alone.
  FakeShell other;
  auto second = make_application(
      other, Settings{"https://svc.example", "svc.example", "quillora://app", ""},
      [](shell::Shell&, std::string) {
        return shell::Expected<std::jthread>(shell::Error{"no thread"});
      },
      [this] { return now; });
  const auto poll_failure = second->setup();
  ASSERT_FALSE(poll_failure);
  EXPECT_EQ(poll_failure.error().message, "no thread");
}

// Three requests for informe.pdf are open at once, two from pop-ups and one from main, and must
// get three different names. The test writes no file, so the numbers (1) and (2) have to come from
// names already handed out, not from what lies in the folder.
TEST_F(ApplicationTest, PopUpDownloadsAreNamedByTheRulesBesideTheWindowsDownloads) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin";
  const std::filesystem::path folder = "/home/user/Downloads";
  shell.downloads = folder;
  const std::string url = "https://svc.example/files/informe.pdf";
  // As the back end asks: the hooks of each pop-up, its download hook
  // among them, asked once per download.
  const shell::DownloadHook first_popup = app->popup_hooks().download;
  const shell::DownloadHook second_popup = app->popup_hooks().download;
  ASSERT_TRUE(first_popup && second_popup);
  const std::string page = "https://svc.example/admin";
  auto first = first_popup({url, true, page});
  auto second = second_popup({url, true, page});
  auto in_main = main->spec.download({url, false, page});
  // destination() changes the path it is given, so all three start equal and differ afterwards
  // only by what the rules chose.
  std::filesystem::path a = folder / "informe.pdf", b = a, c = a;
  EXPECT_TRUE(first.destination(a));
  EXPECT_TRUE(second.destination(b));
  EXPECT_TRUE(in_main.destination(c));
  EXPECT_EQ(a, folder / "informe.pdf");
  EXPECT_EQ(b, folder / "informe (1).pdf");
  EXPECT_EQ(c, folder / "informe (2).pdf");
  // Taken before any download finishes, so the later comparison shows whether a pop-up's success
  // or failure ran a script in main.
  const auto scripts_before = main->scripts.size();
  first.finished(a, true);
  second.finished(std::nullopt, false);
  EXPECT_EQ(main->scripts.size(), scripts_before) << "a pop-up's download is announced nowhere";
  in_main.finished(c, true);

  shell.downloads.reset();  // no Downloads folder: never the temporary one
  auto third = first_popup({url, true, std::nullopt});
  std::filesystem::path d = "informe.pdf";
  // A refusal returns false and must leave the path as it was passed in.
  EXPECT_FALSE(third.destination(d));
  EXPECT_EQ(d, "informe.pdf");
  // No path is given for the failed download, yet the notification has to name informe.pdf. It is
  // expected as a title with an empty body.
  third.finished(std::nullopt, false);
  EXPECT_EQ(shell.notifications.back(),
            (std::pair<std::string, std::string>{"No se pudo descargar informe.pdf", ""}));
}

TEST_F(ApplicationTest, SecondStartBringsTheMainWindowToTheFrontIfOpen) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  app->second_instance();
  // The order matters here: the list compares equal only if the window is unminimized, then shown,
  // then focused.
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_EQ(shell.created.size(), 1u);
}

// With the main window closed no inbox check runs: each conversation window
// says so, and every way back builds main again, as at start, once.
TEST_F(ApplicationTest, AClosedInboxIsToldAndEveryWayBackBuildsMainAgain) {
  using Action = shell::NotificationAction;
  // come_back takes both objects because four of the ways act on the delegate, while the last
  // presses a button held by the fake shell's window.
  const struct {
    const char* what;
    std::function<void(shell::AppDelegate&, FakeShell&)> come_back;
  } ways[] = {
      {"a later start", [](shell::AppDelegate& a, FakeShell&) { a.second_instance(); }},
      {"a click on the application's notification",
       [](shell::AppDelegate& a, FakeShell&) { a.notification_action(Action::kActivate, ""); }},
      {"a click on a summary notification",
       [](shell::AppDelegate& a, FakeShell&) {
         a.notification_action(Action::kOpenConversationList, "");
       }},
      {"a click on the session notification",
       [](shell::AppDelegate& a, FakeShell&) { a.notification_action(Action::kSignIn, ""); }},
      {"the strip's button",
       [](shell::AppDelegate&, FakeShell& s) { s.fake("conv-7")->strip->pressed(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    // Each way gets its own shell, delegate and poll count, so a window rebuilt by one row cannot
    // make the next row pass.
    FakeShell fresh;
    int polls = 0;
    auto a = make_application(
        fresh, Settings{"https://svc.example", "svc.example", "quillora://app", "/*page script*/"},
        [&polls](shell::Shell&, std::string) {
          ++polls;
          return shell::Expected<std::jthread>(std::jthread());
        },
        [] { return std::chrono::steady_clock::time_point{}; });
    ASSERT_TRUE(a->setup().ok());
    Settled opened;
    a->command({"open_conversation", R"({"id":7})", "main", "https://svc.example/admin"},
               opened.reply());
    auto conv7 = fresh.fake("conv-7");
    ASSERT_TRUE(conv7);
    // The strip depends on main being closed, not on a conversation window being opened, so it
    // must be absent at this point.
    EXPECT_FALSE(conv7->strip) << "no strip while main is open";

    auto old_main = fresh.fake("main");
    old_main->close();
    // The test closes the fake window and then reports the event itself. The strips are checked
    // after the event, as the application learns of the closing from it.
    a->window_event(*old_main, shell::WindowEvent::kClosed);
    ASSERT_TRUE(conv7->strip);
    EXPECT_EQ(conv7->strip->text, "El buzón está cerrado: no recibirás avisos nuevos");
    EXPECT_EQ(conv7->strip->button, "Abrir el buzón");
    // A conversation opened meanwhile is told too.
    Settled other;
    a->command(
        {"open_conversation", R"({"id":8})", "conv-7", "https://svc.example/admin/conversations/7"},
        other.reply());
    ASSERT_TRUE(fresh.fake("conv-8") && fresh.fake("conv-8")->strip);

    way.come_back(*a, fresh);
    auto main = fresh.fake("main");
    ASSERT_TRUE(main);
    // Main has to be a newly built window with the same settings as at start, not the closed one
    // shown again.
    EXPECT_NE(main, old_main);
    testing::expect_main_window_settings(main->spec);
    EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
    EXPECT_FALSE(conv7->strip);
    EXPECT_FALSE(fresh.fake("conv-8")->strip);
    // Setup started the poll once. Rebuilding main must not start another, or two would run side
    // by side.
    EXPECT_EQ(polls, 1) << "the running poll finds the new main by its label";

    // Back again: the open main is only brought forward.
    a->second_instance();
    // The four are main, conv-7, conv-8 and the rebuilt main. The last second start adds none.
    EXPECT_EQ(fresh.created.size(), 4u);
  }
}

// Only the closing of main leads to strips. When a conversation window closes, neither the other
// conversation nor main may show one.
TEST_F(ApplicationTest, ClosingAConversationWindowTellsNothing) {
  ASSERT_TRUE(app->setup().ok());
  ASSERT_EQ(send("open_conversation", R"({"id":7})").resolved, "null");
  ASSERT_EQ(send("open_conversation", R"({"id":8})").resolved, "null");
  auto conv7 = shell.fake("conv-7");
  conv7->close();
  app->window_event(*conv7, shell::WindowEvent::kClosed);
  EXPECT_FALSE(shell.fake("conv-8")->strip);
  EXPECT_FALSE(shell.fake("main")->strip);
}

TEST_F(ApplicationTest, CommandsFromPagesReachTheirWork) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");

  // The rows run in order on one delegate, so main_title and windows give the state built up so
  // far. A rejected row has to leave both as the row before it did; for example, the refused count
  // of -1 keeps the 3 in the title.
  struct Case {
    const char* name;
    const char* args;
    const char* label;
    const char* page;
    bool resolved;
    const char* main_title;  // after the call
    std::size_t windows;     // created so far
  };
  const char* const service = "https://svc.example/admin/conversations";
  // The rejected rows cover a negative count, the start page, another host, a command name in the
  // wrong case, the label popup with an extra key, and a title that is a number. The last row is
  // sent from conv-12, which exists only because the row before it opened that window, so their
  // order must be kept.
  const Case cases[] = {
      {"set_unread", R"({"count":3})", "main", service, true, "Quillora · 3 por atender", 1},
      {"set_unread", R"({"count":-1})", "main", service, false, "Quillora · 3 por atender", 1},
      // The start page sends no command and may send none.
      {"set_unread", R"({"count":0})", "main", "quillora://app/index.html", false,
       "Quillora · 3 por atender", 1},
      {"set_unread", R"({"count":0})", "main", service, true, "Quillora", 1},
      {"set_unread", R"({"count":4})", "main", "https://evil.example/admin", false, "Quillora", 1},
      {"Set_unread", R"({"count":4})", "main", service, false, "Quillora", 1},
      {"open_conversation", R"({"id":12,"title":"x","extra":1})", "popup", service, false,
       "Quillora", 1},
      {"open_conversation", R"({"id":12,"title":7})", "main", service, false, "Quillora", 1},
      {"open_conversation", R"({"id":12,"title":" Ana "})", "main", service, true, "Quillora", 2},
      {"open_conversation", R"({"id":13,"title":null})", "conv-12",
       "https://svc.example/admin/conversations/12", true, "Quillora", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args + " from " + c.page);
    const Settled settled = send(c.name, c.args, c.label, c.page);
    EXPECT_EQ(settled.resolved.has_value(), c.resolved);
    if (c.resolved) {
      // These commands have no result to give, so success is the JSON text null.
      EXPECT_EQ(settled.resolved, "null");
    }
    EXPECT_EQ(main->title, c.main_title);
    EXPECT_EQ(shell.created.size(), c.windows);
  }
  // The title " Ana " was sent with blanks around it, which are trimmed. A null title is accepted
  // and gives the general word on the next line.
  EXPECT_EQ(shell.fake("conv-12")->title, "Ana · Quillora");
  EXPECT_EQ(shell.fake("conv-13")->title, "Conversación · Quillora");
  // Only the accepted counts reach the launcher badge.
  EXPECT_EQ(shell.badges, (std::vector<std::uint32_t>{3, 0}));
}

TEST_F(ApplicationTest, TheInboxStateReachesTheTitleAndTheSessionNotificationLeadsToAdmin) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  EXPECT_FALSE(send("set_unread", R"({"count":3})").rejected);
  // Only the main window's service page may tell it, and only in these words.
  EXPECT_TRUE(send("set_inbox_state", R"({"state":"session_ended"})", "conv-1",
                   "https://svc.example/admin/conversations/1")
                  .rejected);
  // The sender is allowed this time, so the refusal comes from the unknown word alone.
  EXPECT_TRUE(send("set_inbox_state", R"({"state":"closed"})").rejected);
  EXPECT_EQ(main->title, "Quillora · 3 por atender");

  // The login page may report the state too: it belongs to the service although its path is
  // outside /admin.
  EXPECT_EQ(send("set_inbox_state", R"({"state":"session_ended"})", "main",
                 "https://svc.example/login?next=%2Fadmin%2Fconversations")
                .resolved,
            "null");
  EXPECT_EQ(main->title, "Quillora · sesión cerrada");
  // The end of the session sends 0 to the badge, so the old count of 3 does not stay on the
  // launcher.
  EXPECT_EQ(shell.badges, (std::vector<std::uint32_t>{3, 0}));
  ASSERT_EQ(shell.notification_records.size(), 1u);
  EXPECT_EQ(shell.notification_records[0].tag, "session");

  // The sign-in click reuses main: it is sent to the admin page and brought forward, and no target
  // is needed.
  app->notification_action(shell::NotificationAction::kSignIn, "");
  EXPECT_EQ(main->navigations, std::vector<std::string>{"https://svc.example/admin"});
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));

  EXPECT_FALSE(send("set_inbox_state", R"({"state":"unreachable"})").rejected);
  EXPECT_EQ(main->title, "Quillora · sin conexión");
  // An accepted count replaces the connection text in the title, so the page need not report
  // separately that it is back.
  EXPECT_FALSE(send("set_unread", R"({"count":2})").rejected);
  EXPECT_EQ(main->title, "Quillora · 2 por atender");
  // Losing the connection changes the title but raises no notification, so the one about the
  // session is still the only record.
  EXPECT_EQ(shell.notification_records.size(), 1u);
}

// A focused conversation window counts as the user being present. The news then goes to a strip in
// main, and no notification is recorded.
TEST_F(ApplicationTest, ASessionEndedWhileTheUserIsHereIsShownInMain) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  ASSERT_EQ(send("open_conversation", R"({"id":7})").resolved, "null");
  shell.fake("conv-7")->is_focused = true;  // working in a conversation window
  // Drops whatever was recorded so far. The list checked further down then shows one set of three
  // actions, from pressing the strip's button; the strip's appearance alone must not bring main
  // forward.
  main->actions.clear();

  EXPECT_FALSE(send("set_inbox_state", R"({"state":"session_ended"})").rejected);
  EXPECT_TRUE(shell.notification_records.empty());
  EXPECT_EQ(main->title, "Quillora · sesión cerrada");
  ASSERT_TRUE(main->strip);
  EXPECT_EQ(main->strip->button, "Volver a entrar");
  main->strip->pressed();
  EXPECT_EQ(main->navigations, std::vector<std::string>{"https://svc.example/admin"});
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));

  // The accepted count is what tells the application that the session is back, and it has to take
  // the strip away.
  EXPECT_FALSE(send("set_unread", R"({"count":2})").rejected);  // signed in again
  EXPECT_FALSE(main->strip);
}

TEST_F(ApplicationTest, FailedConversationWindowIsReportedToThePage) {
  ASSERT_TRUE(app->setup().ok());
  // Set after setup(), because main could not be created otherwise. The shell's own words have to
  // reach the page as the rejection.
  shell.fail_create = "sin ventanas";
  EXPECT_EQ(send("open_conversation", R"({"id":12})").rejected, "sin ventanas");
}

TEST_F(ApplicationTest, BackgroundNotificationIsReplayedWhenMainGainsFocus) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin/conversations";

  // Main does not have the focus yet, so the message becomes a notification and is also kept for a
  // banner.
  EXPECT_EQ(send("notify_message", R"({"id":12,"name":"Ana","text":"Hola"})").resolved, "null");
  EXPECT_EQ(shell.notifications,
            (std::vector<std::pair<std::string, std::string>>{{"Nuevo mensaje de Ana", "Hola"}}));
  // Without the text the command is refused, and it must leave nothing to replay: a single banner
  // is expected below.
  EXPECT_EQ(send("notify_message", R"({"id":12,"name":"Ana"})").rejected.has_value(), true);

  // The message must still be replayed 90 seconds later. Focus is reported twice and one script is
  // expected, which shows that the first replay uses the message up.
  now += 90s;
  main->is_focused = true;
  app->window_event(*main, shell::WindowEvent::kFocusGained);
  app->window_event(*main, shell::WindowEvent::kFocusGained);
  EXPECT_EQ(main->scripts, std::vector<std::string>{banner_script(12, "Ana", "Hola")});

  // While the user works in the application, the banner comes at once.
  EXPECT_EQ(
      send("notify_message", R"({"id":0,"name":"2 conversaciones más","text":"Tienen"})").resolved,
      "null");
  EXPECT_EQ(main->scripts.back(), banner_script(0, "2 conversaciones más", "Tienen"));
  // The second message was shown as a banner in the focused main, so it adds no notification.
  EXPECT_EQ(shell.notifications.size(), 1u);
}

TEST_F(ApplicationTest, ConversationLinkInANewWindowOpensItsWindow) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  // The hook returns false for a conversation link, and the application opens the window itself in
  // posted work. That is why run_posted() has to come before the lookup.
  EXPECT_FALSE(main->spec.new_window("https://svc.example/admin/conversations/21", true));
  shell.run_posted();
  ASSERT_TRUE(shell.fake("conv-21"));
  // One line marking the window as a conversation is put in front of the page script from the
  // settings, so it runs first.
  EXPECT_EQ(shell.fake("conv-21")->spec.init_script,
            "window.__qlrWin = \"conversation\";\n/*page script*/");
}

TEST_F(ApplicationTest, WakeOrNetworkBackPollsNowAndRetriesErrorPages) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin";
  ASSERT_EQ(send("open_conversation", R"({"id":5})").resolved, "null");
  auto conv = shell.fake("conv-5");
  const std::string failed = "https://svc.example/admin/conversations/5";
  // A true answer means the application deals with the failure itself. Its posted work then sends
  // the window to one other address, which is counted below.
  ASSERT_TRUE(conv->spec.load_failed(failed, shell::LoadFailure::kNetwork));
  shell.run_posted();
  ASSERT_EQ(conv->navigations.size(), 1u);
  // Reports that address as the document now shown. The retry expected below is for a window whose
  // error page is in place, so the commit must come before the system events.
  conv->spec.document_committed(conv->navigations.back());

  // Both events must lead to the same two scripts. No new document is committed after the first
  // retry, so the conversation is still on its error page in the second round and is retried
  // again.
  for (const auto event : {shell::SystemEvent::kWoke, shell::SystemEvent::kNetworkChanged}) {
    main->scripts.clear();
    conv->scripts.clear();
    app->system_event(event);
    shell.run_posted();
    EXPECT_EQ(main->scripts, std::vector<std::string>{std::string(kPollCall)});
    EXPECT_EQ(conv->scripts, std::vector<std::string>{"location.replace(\"" + failed + "\")"});
  }
}

TEST_F(ApplicationTest, TheErrorPageSendsNoCommands) {
  ASSERT_TRUE(app->setup().ok());
  const std::string error_page = "quillora://app/offline.html?u=https%3A%2F%2Fsvc.example%2Fadmin";
  EXPECT_TRUE(send("set_unread", R"({"count":1})", "main", error_page).rejected);
  EXPECT_TRUE(send("open_conversation", R"({"id":3})", "main", error_page).rejected);
  EXPECT_TRUE(send("set_unread", R"({"count":1})", "main", "quillora://app/index.html").rejected);
}

TEST_F(ApplicationTest, NotificationClickOpensItsConversationAndConsumesItsBanner) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin/conversations";
  send("notify_message", R"({"id":12,"name":"Ana","text":"Hola"})");
  ASSERT_EQ(shell.notification_records.size(), 1u);
  // The click is replayed with the action and target the application itself put in the
  // notification, so the test covers both building them and reading them back.
  const shell::Notification& shown = shell.notification_records[0];

  app->notification_action(shown.action, shown.target);
  auto conv = shell.fake("conv-12");
  ASSERT_TRUE(conv);
  EXPECT_EQ(conv->current_url, "https://svc.example/admin/conversations/12");
  EXPECT_EQ(conv->moves, std::vector<shell::Point>{cascade_position({100, 50}, 1.0, 1)});
  EXPECT_EQ(conv->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  // Opening the conversation from its notification withdraws that notification, by a tag made from
  // the conversation id.
  EXPECT_EQ(shell.withdrawn, std::vector<std::string>{"conversation-12"});

  // Main gaining focus later replays nothing: the reply is open already.
  main->is_focused = true;
  app->window_event(*main, shell::WindowEvent::kFocusGained);
  EXPECT_TRUE(main->scripts.empty());

  // A second click brings the same window forward.
  app->notification_action(shown.action, shown.target);
  // The two windows are main and conv-12. The second click adds three more actions to the first
  // three, which gives the six on the next line.
  EXPECT_EQ(shell.created.size(), 2u);
  EXPECT_EQ(conv->actions.size(), 6u);
}

// The click names conversation 12 while a message from 13 is waiting too. Only what belongs to 12
// may be dropped, so main then shows the banner of 13 and nothing else.
TEST_F(ApplicationTest, NotificationClickOfAnotherConversationLeavesThePendingBanner) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin/conversations";
  send("notify_message", R"({"id":12,"name":"Ana","text":"Hola"})");
  send("notify_message", R"({"id":13,"name":"Luis","text":"Buenas"})");
  app->notification_action(shell::NotificationAction::kOpenConversation, "12");
  main->is_focused = true;
  app->window_event(*main, shell::WindowEvent::kFocusGained);
  EXPECT_EQ(main->scripts, std::vector<std::string>{banner_script(13, "Luis", "Buenas")});
}

TEST_F(ApplicationTest, SummaryClickShowsTheListInMain) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  // Id 0 names no conversation. The click therefore sends main to the list, withdraws the
  // notification tagged summary, and opens no window.
  send("notify_message", R"({"id":0,"name":"3 conversaciones","text":"Tienen respuestas"})");
  const shell::Notification& shown = shell.notification_records.at(0);
  app->notification_action(shown.action, shown.target);
  EXPECT_EQ(main->navigations, std::vector<std::string>{"https://svc.example/admin/conversations"});
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_EQ(shell.withdrawn, std::vector<std::string>{"summary"});
  EXPECT_EQ(shell.created.size(), 1u);
}

TEST_F(ApplicationTest, NotificationClickWithoutAWindowForItBringsMainForward) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin/conversations";
  send("notify_message", R"({"id":12,"name":"Ana","text":"Hola"})");
  // Set after setup() so that main exists to fall back on when the conversation window cannot be
  // created.
  shell.fail_create = "sin ventanas";
  app->notification_action(shell::NotificationAction::kOpenConversation, "12");
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  // The conversation was not opened, so its notification stays, and so does the banner checked
  // next. Dropping either here would lose the message.
  EXPECT_TRUE(shell.withdrawn.empty());
  // Its banner is still there for main.
  main->is_focused = true;
  app->window_event(*main, shell::WindowEvent::kFocusGained);
  EXPECT_EQ(main->scripts, std::vector<std::string>{banner_script(12, "Ana", "Hola")});
}

TEST_F(ApplicationTest, NotificationClickWithABadTargetDoesNothing) {
  ASSERT_TRUE(app->setup().ok());
  // A conversation target has to be a plain positive decimal that fits 64 bits: no sign, leading
  // zero, prefix or trailing letter. The last value is 2^64, one more than the largest such
  // number. The same strings must be refused as file targets too.
  for (const char* target : {"", "0", "-3", "012", "12x", "conv-12", "18446744073709551616"}) {
    app->notification_action(shell::NotificationAction::kOpenConversation, target);
    app->notification_action(shell::NotificationAction::kOpenFile, target);
    app->notification_action(shell::NotificationAction::kShowInFolder, target);
  }
  EXPECT_EQ(shell.created.size(), 1u);
  EXPECT_TRUE(shell.fake("main")->actions.empty());
  EXPECT_TRUE(shell.opened_externally.empty());
  EXPECT_TRUE(shell.shown_in_folder.empty());
  EXPECT_TRUE(shell.withdrawn.empty());
}

TEST_F(ApplicationTest, OpeningOrFocusingAConversationWithdrawsItsNotification) {
  ASSERT_TRUE(app->setup().ok());
  EXPECT_TRUE(send("open_conversation", R"({"id":12})").resolved);
  // No notification was ever shown for conversation 12, so the withdrawal is sent without asking
  // whether there is one. Focusing its window below therefore records the same tag again.
  EXPECT_EQ(shell.withdrawn, std::vector<std::string>{"conversation-12"});
  app->window_event(*shell.fake("conv-12"), shell::WindowEvent::kFocusGained);
  auto main = shell.fake("main");
  // Main can show a conversation as well, named in the query. Gaining focus must then withdraw the
  // notification of conversation 7.
  main->current_url = "https://svc.example/admin/conversations?conversation=7";
  app->window_event(*main, shell::WindowEvent::kFocusGained);
  EXPECT_EQ(shell.withdrawn,
            (std::vector<std::string>{"conversation-12", "conversation-12", "conversation-7"}));
}

TEST_F(ApplicationTest, FinishedDownloadInTheBackgroundIsNotifiedAndItsButtonsWork) {
  ASSERT_TRUE(app->setup().ok());
  auto main = shell.fake("main");
  main->current_url = "https://svc.example/admin";
  const std::filesystem::path file = testing::absolute_path(u8"/home/user/Downloads/informe.pdf");
  const std::string page = "https://svc.example/admin";
  main->spec.download({"https://svc.example/files/informe.pdf", false, page}).finished(file, true);
  ASSERT_EQ(shell.notification_records.size(), 1u);
  // This refers into the shell's list, so its last use must come before the pop-up's download adds
  // another record, which could move the elements.
  const shell::Notification& shown = shell.notification_records[0];
  EXPECT_EQ((std::pair{shown.title, shown.body}),
            (std::pair<std::string, std::string>{"Descarga completada", "informe.pdf"}));
  // The page's own notice is still shown.
  EXPECT_EQ(main->scripts.size(), 1u);

  ASSERT_EQ(shown.buttons.size(), 2u);
  // The first button opens the file and the second shows it in its folder. The file is opened by
  // its URI, while the folder view gets the path itself.
  app->notification_action(shown.buttons[0].action, shown.buttons[0].target);
  EXPECT_EQ(shell.opened_externally,
            std::vector<std::string>{testing::file_uri_of("/home/user/Downloads/informe.pdf")});
  app->notification_action(shown.buttons[1].action, shown.buttons[1].target);
  EXPECT_EQ(shell.shown_in_folder, std::vector<std::filesystem::path>{file});

  // A pop-up's download too.
  app->popup_hooks()
      .download({"https://svc.example/files/b.pdf", true, std::nullopt})
      .finished(testing::absolute_path(u8"/home/user/Downloads/b.pdf"), true);
  EXPECT_EQ(shell.notification_records.size(), 2u);
  // With main focused, the finished download must raise no notification, so the count stays at 2.
  main->is_focused = true;
  main->spec.download({"https://svc.example/files/c.pdf", false, page})
      .finished(testing::absolute_path(u8"/home/user/Downloads/c.pdf"), true);
  EXPECT_EQ(shell.notification_records.size(), 2u);
}

}  // namespace
}  // namespace quillora
