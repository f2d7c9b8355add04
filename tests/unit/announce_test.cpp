// Announcements of new replies and the replay of a missed notification as a
// banner, against the recording fake shell.
#include "app/announce.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using testing::FakeShell;
using testing::FakeWindow;

// Opens a window in the fake shell and then sets the address and focus the announcer will find
// there. The pointer returned is the one held in shell.created, so a test can change the window
// later and read the scripts it received. A nullopt address or focus stands for a state that
// cannot be read.
std::shared_ptr<FakeWindow> add_window(FakeShell& shell, std::string label,
                                       std::optional<std::string> url,
                                       std::optional<bool> focused) {
  shell::WindowSpec spec;
  spec.label = std::move(label);
  auto created = shell.create_window(std::move(spec));
  EXPECT_TRUE(created.ok());
  auto window = shell.created.back();
  window->current_url = std::move(url);
  window->is_focused = focused;
  return window;
}

// Members are initialized in the order they are declared, so shell, notified and now have to stay
// above the announcer built with them. The clock reads now at each call rather than once.
struct AnnounceTest : ::testing::Test {
  FakeShell shell;
  Notified notified;
  std::chrono::steady_clock::time_point now{1000h};
  Announcer announcer{shell, "https://svc.example", notified, [this] { return now; }};
};

// Where an announcement lands: nothing when a focused window shows that
// conversation, the banner in the focused window when its document is the
// service's, else a native notification that is kept for later.
TEST_F(AnnounceTest, RoutingTable) {
  // These two share the outcome field with window labels, so no window in the table may be called
  // "nothing" or "native".
  constexpr const char* kNothing = "nothing";
  constexpr const char* kNative = "native";
  struct Window {
    const char* label;
    std::optional<std::string> url;
    std::optional<bool> focused;
  };
  struct Case {
    const char* what;
    std::vector<Window> windows;
    std::uint64_t id;
    const char* outcome;  // kNothing, kNative or the label of the window with the banner
  };
  const std::string list = "https://svc.example/admin/conversations";
  // The id is read from the list's query or from the path after it. "%2B12" decodes to "+12" and
  // counts as 12, while "12a" counts as no id. Of two conversation pairs the first decides, so 13
  // followed by 12 does not silence 12. Id 0 is the summary of several conversations, which a list
  // showing conversation=0 silences as well.
  const Case cases[] = {
      {"list with it open", {{"main", list + "?filter=todas&conversation=12", true}}, 12, kNothing},
      {"list with '+12'", {{"main", list + "?conversation=%2B12", true}}, 12, kNothing},
      {"list, first pair counts",
       {{"main", list + "?conversation=13&conversation=12", true}},
       12,
       "main"},
      {"list with other id", {{"main", list + "?conversation=13", true}}, 12, "main"},
      {"list, not a number", {{"main", list + "?conversation=12a", true}}, 12, "main"},
      {"list, trailing slash", {{"main", list + "/?conversation=12", true}}, 12, "main"},
      // Candidates' texts go only into the service's document; a focused
      // window showing anything else cannot show the banner.
      {"list of another host",
       {{"main", "https://other.example/admin/conversations?conversation=12", true}},
       12,
       kNative},
      {"main on another host, conversation focused",
       {{"main", "https://other.example/admin", false}, {"conv-3", list + "/3", true}},
       12,
       "conv-3"},
      // The service host on another scheme or port is another origin.
      {"main on the service host over http",
       {{"main", "http://svc.example/admin", true}},
       12,
       kNative},
      {"main on another port", {{"main", "https://svc.example:8443/admin", true}}, 12, kNative},
      {"its page on another port does not silence it",
       {{"main", list, false},
        {"conv-12", "https://svc.example:8443/admin/conversations/12", true}},
       12,
       kNative},
      {"main on a subdomain", {{"main", "https://x.svc.example/admin", true}}, 12, kNative},
      {"its own page", {{"main", list, false}, {"conv-12", list + "/12", true}}, 12, kNothing},
      {"another conversation's page",
       {{"main", list, false}, {"conv-12", list + "/12", true}},
       13,
       "conv-12"},
      {"its page shown in main", {{"main", list + "/12?tab=1#end", true}}, 12, kNothing},
      {"unfocused window showing it", {{"main", list + "/12", false}}, 12, kNative},
      {"start page focused", {{"main", "quillora://app/index.html", true}}, 12, kNative},
      {"address unreadable", {{"main", std::nullopt, true}}, 12, kNative},
      {"focus unreadable", {{"main", list + "/12", std::nullopt}}, 12, kNative},
      {"nothing focused", {{"main", list, false}, {"conv-3", list + "/3", false}}, 12, kNative},
      {"summary, focused", {{"main", list, true}}, 0, "main"},
      {"summary in a conversation window",
       {{"main", list, false}, {"conv-3", list + "/3", true}},
       0,
       "conv-3"},
      {"summary, list with 0", {{"main", list + "?conversation=0", true}}, 0, kNothing},
      {"focused, main closed", {{"conv-3", list + "/3", true}}, 12, "conv-3"},
      {"focused on another site, main closed",
       {{"conv-3", "https://other.example/", true}},
       12,
       kNative},
      {"no window at all", {}, 12, kNative},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own shell and record, so no window or pending notification carries over to
    // the next.
    FakeShell fresh;
    Notified record;
    // The clock can stand still, since no row sends a focus event that would test a record's age.
    Announcer a(fresh, "https://svc.example", record,
                [] { return std::chrono::steady_clock::time_point{}; });
    for (const auto& w : c.windows) add_window(fresh, w.label, w.url, w.focused);

    a.announce(c.id, "Ana", "Hola");

    const std::string outcome = c.outcome;
    for (const auto& w : fresh.created) {
      // Every window is checked, not just the expected one: the window named by the outcome has
      // exactly one script and the others none. For "nothing" and "native" no label matches, so no
      // window may have received a script.
      EXPECT_EQ(w->scripts, w->spec.label == outcome
                                ? std::vector<std::string>{banner_script(c.id, "Ana", "Hola")}
                                : std::vector<std::string>{})
          << w->spec.label;
    }
    EXPECT_EQ(fresh.notifications.size(), outcome == kNative ? 1u : 0u);
    // The record goes with the native notification: a banner or silence must leave nothing to
    // replay later.
    EXPECT_EQ(record.take().has_value(), outcome == kNative);
  }
}

TEST_F(AnnounceTest, AFailedBannerFallsBackToTheNativeNotification) {
  // The focused window goes between the focus test and the script.
  auto conv = add_window(shell, "conv-3", "https://svc.example/admin/conversations/3", true);
  // The window is focused and shows the service, so it is still chosen for the banner and the
  // failure comes only when the script is run.
  conv->fail_scripts = true;
  announcer.announce(12, "Ana", "Hola");
  EXPECT_EQ(shell.notifications.size(), 1u);
  // The record is kept as well, so the message can still be replayed when main gains focus.
  EXPECT_TRUE(notified.take());
}

TEST_F(AnnounceTest, BannerCarriesIdNameAndTextQuoted) {
  auto main = add_window(shell, "main", "https://svc.example/admin", true);
  // Holds the characters that would end or break a JavaScript string literal: quotes, a backslash,
  // line breaks and U+2028, which older engines treat as a line end.
  announcer.announce(13, "Ana \"la\" \\ Pérez", "línea 1\nlínea 2\r\u2028");
  ASSERT_EQ(main->scripts.size(), 1u);
  // Control characters and U+2028 come out as escapes, while the accented letters stay as plain
  // UTF-8. The test before && makes the script do nothing on a page that has not defined the
  // function.
  EXPECT_EQ(main->scripts[0],
            "window.__quilloraBanner && window.__quilloraBanner(13, \"Ana \\\"la\\\" \\\\ Pérez\", "
            "\"línea 1\\nlínea 2\\r\\u2028\")");
  // The largest 64-bit id is written out in full, and empty texts still appear as "", so the call
  // keeps its three arguments.
  EXPECT_EQ(banner_script(18446744073709551615u, "", ""),
            "window.__quilloraBanner && window.__quilloraBanner(18446744073709551615, \"\", \"\")");
}

TEST_F(AnnounceTest, NativeNotificationTitleAndBody) {
  struct Case {
    std::uint64_t id;
    const char* name;
    const char* text;
    const char* title;
    const char* body;
  };
  // A conversation's title is built around the name, and an empty text gets a stock body. With id
  // 0 the name is already the whole headline and is used unchanged.
  const Case cases[] = {
      {12, "Ana", "", "Nuevo mensaje de Ana", "Te escribió en WhatsApp"},
      {12, "Ana", "¿Sigue abierta la vacante?", "Nuevo mensaje de Ana",
       "¿Sigue abierta la vacante?"},
      {0, "4 conversaciones más", "Tienen respuestas nuevas", "4 conversaciones más",
       "Tienen respuestas nuevas"},
      // The summary's words come in the number they need; the title is the headline alone.
      {0, "1 conversación más", "Tiene una respuesta nueva", "1 conversación más",
       "Tiene una respuesta nueva"},
  };
  for (const auto& c : cases) {
    // The fixture's shell serves all the rows, so the last row's notification has to go before the
    // count below can be 1.
    shell.notifications.clear();
    announcer.announce(c.id, c.name, c.text);
    ASSERT_EQ(shell.notifications.size(), 1u);
    EXPECT_EQ(shell.notifications[0], (std::pair<std::string, std::string>{c.title, c.body}));
    const auto pending = notified.take();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->id, c.id);
    // The record holds the bare name, not the title built from it, because a replay passes the
    // name to the banner.
    EXPECT_EQ(pending->name, c.name);
    EXPECT_EQ(pending->text, c.text);  // the empty text stays empty
    EXPECT_EQ(pending->shown_at, now);
  }
}

TEST_F(AnnounceTest, LongNamesAndTextsAreCutByCharacters) {
  std::string name, text;
  for (int i = 0; i < 100; ++i) name += "ñ";  // two bytes each
  for (int i = 0; i < 300; ++i) text += "😀";  // four bytes each
  // The limits are 80 characters for the name and 240 for the text, but substr counts bytes: 80
  // times 2 is 160, and 240 times 4 is 960. A cut by bytes would keep fewer characters or split
  // one in the middle.
  const std::string name80 = name.substr(0, 160), text240 = text.substr(0, 960);

  announcer.announce(12, name, text);  // in the background
  ASSERT_EQ(shell.notifications.size(), 1u);
  // The limit applies to the name alone; the words before it do not use up any of the 80
  // characters.
  EXPECT_EQ(shell.notifications[0].first, "Nuevo mensaje de " + name80);
  EXPECT_EQ(shell.notifications[0].second, text240);

  auto main = add_window(shell, "main", "https://svc.example/admin", false);
  main->is_focused = true;
  announcer.window_event(*main, shell::WindowEvent::kFocusGained);  // replays the pending record
  announcer.announce(13, name, text);                               // and now a live banner
  const std::string banner = banner_script(12, name80, text240);
  // The replayed and the live banner are cut at the same lengths, and they arrive in the order of
  // the two calls.
  EXPECT_EQ(main->scripts, (std::vector<std::string>{banner, banner_script(13, name80, text240)}));
}

// With no window open each announcement goes out natively and replaces the record, so three
// notifications leave only id 3 to replay. Taking it empties the record, hence the second take()
// finds nothing.
TEST_F(AnnounceTest, OnlyTheLastBackgroundNotificationIsPending) {
  announcer.announce(1, "Ana", "a");
  announcer.announce(2, "Beto", "b");
  announcer.announce(3, "Carla", "c");
  EXPECT_EQ(shell.notifications.size(), 3u);
  const auto pending = notified.take();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->id, 3u);
  EXPECT_FALSE(notified.take());
}

TEST_F(AnnounceTest, MainFocusReplaysAPendingNotificationWithinTwoMinutes) {
  struct Case {
    std::chrono::seconds after;
    bool banner;
  };
  // The limit is inclusive: a record 120 seconds old is still shown, one of 121 seconds is not.
  for (const Case& c : {Case{0s, true}, Case{90s, true}, Case{120s, true}, Case{121s, false}}) {
    SCOPED_TRACE(c.after.count());
    FakeShell fresh;
    Notified record;
    auto t = now;
    // Captures t by reference, so adding to it below ages the record without any waiting.
    Announcer a(fresh, "https://svc.example", record, [&t] { return t; });
    auto main = add_window(fresh, "main", "https://svc.example/admin", false);
    auto conv = add_window(fresh, "conv-4", "https://svc.example/admin/conversations/4", false);

    a.announce(12, "Ana", "Hola");
    t += c.after;
    a.window_event(*conv, shell::WindowEvent::kFocusGained);  // not main: keeps the record
    a.window_event(*main, shell::WindowEvent::kFocusLost);    // a loss: ignored
    EXPECT_TRUE(main->scripts.empty());

    // The window's focus flag is still false here, so the replay goes by the event and not by the
    // flag.
    a.window_event(*main, shell::WindowEvent::kFocusGained);
    a.window_event(*main, shell::WindowEvent::kFocusGained);  // the record is gone by now
    EXPECT_EQ(main->scripts, c.banner ? std::vector<std::string>{banner_script(12, "Ana", "Hola")}
                                      : std::vector<std::string>{});
    // Holds for the 121-second row too: a record that is too old is dropped, not kept for another
    // focus.
    EXPECT_FALSE(record.take());
  }
}

TEST_F(AnnounceTest, NoReplayIntoAPageThatLeftTheService) {
  for (const std::optional<std::string>& address :
       {std::optional<std::string>("https://other.example/phish"),
        std::optional<std::string>("quillora://app/index.html"), std::optional<std::string>()}) {
    FakeShell fresh;
    Notified record;
    // The time does not move between the notification and the focus, so the record is fresh and
    // the address is the only reason for no banner.
    Announcer a(fresh, "https://svc.example", record, [this] { return now; });
    auto main = add_window(fresh, "main", "https://svc.example/admin", false);
    a.announce(12, "Ana", "Hola");  // in the background: a native notification
    main->current_url = address;    // main leaves the service (or is between pages)
    a.window_event(*main, shell::WindowEvent::kFocusGained);
    EXPECT_TRUE(main->scripts.empty()) << address.value_or("(unreadable)");
    EXPECT_FALSE(record.take());  // the record is emptied all the same
  }
}

TEST_F(AnnounceTest, GoesByTheCommittedDocumentNotTheAddressShown) {
  // The service's address shown while another document runs (or none has
  // committed yet): no banner there, no silence either, but the native
  // notification.
  for (const std::optional<std::string>& committed :
       {std::optional<std::string>("https://other.example/admin"), std::optional<std::string>()}) {
    FakeShell fresh;
    Notified record;
    Announcer a(fresh, "https://svc.example", record, [this] { return now; });
    auto main = add_window(fresh, "main", "https://svc.example/admin/conversations/12", true);
    main->committed_url = committed;
    // Going by the address shown, 12 would be silenced as already open and 13 would get a banner
    // in main. Both have to become native notifications instead, which is why two are expected.
    a.announce(12, "Ana", "Hola");
    a.announce(13, "Eva", "Hola");
    EXPECT_TRUE(main->scripts.empty()) << committed.value_or("(none)");
    EXPECT_EQ(fresh.notifications.size(), 2u);
  }
}

TEST_F(AnnounceTest, ShellFailuresAreIgnored) {
  auto main = add_window(shell, "main", "https://svc.example/admin", false);
  shell.fail_notify = true;
  announcer.announce(12, "Ana", "Hola");
  EXPECT_TRUE(notified.take());  // stored all the same

  // The take() above emptied the record, so another announcement is needed to give the failing
  // replay something to work on.
  announcer.announce(12, "Ana", "Hola");
  main->fail_operations = true;
  announcer.window_event(*main, shell::WindowEvent::kFocusGained);
  // A replay that fails still uses up the record, so the next focus does not try it again.
  EXPECT_FALSE(notified.take());
}

}  // namespace
}  // namespace quillora
