// Building windows, opening conversations and the conversation title rule,
// against the recording fake shell.
#include "app/window_kinds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_shell.h"
#include "window_spec_checks.h"

namespace quillora {
namespace {

using testing::FakeShell;
using testing::FakeWindow;

// The service's address handed to Settings. The conversation addresses expected below are this
// origin followed by /admin/conversations and, for a single conversation, its id.
const char* const kOrigin = "https://svc.example";

// GoogleTest builds a new fixture for each test, so the fake shell, the clock and the context
// start afresh. The member order matters: context is initialised last because its clock reads now
// and it is built over shell, and it is destroyed before them.
struct WindowKindsTest : ::testing::Test {
  FakeShell shell;
  std::chrono::steady_clock::time_point now{};  // the rules' clock, moved by hand
  WindowContextPtr context = [this] {
    auto c = std::make_shared<WindowContext>(
        shell, Settings{kOrigin, "svc.example", "quillora://app", "/*page script*/"},
        make_url_policy("svc.example", "quillora"));
    // Captures the fixture and not the time, so adding to now later also moves the time seen by
    // hooks that were built earlier.
    c->clock = [this] { return now; };
    return c;
  }();

  // The result comes from the fake shell's list by label, not from build_main_window. EXPECT_TRUE
  // does not stop the test, so a caller that needs the window checks the pointer itself.
  std::shared_ptr<FakeWindow> open_main() {
    auto built = build_main_window(context);
    EXPECT_TRUE(built.ok());
    return shell.fake("main");
  }
};

TEST_F(WindowKindsTest, MainWindowGetsEverySettingOfItsKind) {
  auto main = open_main();
  ASSERT_TRUE(main);
  testing::expect_main_window_settings(main->spec);
}

TEST_F(WindowKindsTest, ConversationWindowGetsEverySettingOfItsKind) {
  open_main();
  ASSERT_TRUE(open_conversation(context, 7, "Ana").ok());
  auto conv = shell.fake("conv-7");
  ASSERT_TRUE(conv);
  const shell::WindowSpec& spec = conv->spec;
  EXPECT_EQ(spec.content.kind, shell::Content::Kind::kUrl);
  EXPECT_EQ(spec.content.address, "https://svc.example/admin/conversations/7");
  EXPECT_EQ(spec.title, "Ana · Quillora");
  EXPECT_EQ(spec.inner_size, (shell::Size{560, 820}));
  EXPECT_EQ(spec.min_inner_size, (shell::Size{420, 560}));
  EXPECT_EQ(spec.background, (shell::Rgba{251, 244, 236, 255}));
  EXPECT_TRUE(spec.user_zoom);
  EXPECT_EQ(spec.zoom_memory, "conversation");  // shared by every conversation window
  EXPECT_TRUE(spec.close_by_key);
  EXPECT_FALSE(spec.center);
  EXPECT_FALSE(spec.remember_geometry);
  EXPECT_TRUE(spec.share_web_process);
  // The line naming the window's kind comes before the page script, so the script already finds it
  // set when it runs.
  EXPECT_EQ(spec.init_script, "window.__qlrWin = \"conversation\";\n/*page script*/");
  EXPECT_EQ(spec.bridge_origin, "https://svc.example");
  // Each hook must be set, or the shell would have nothing to call. title_changed belongs here,
  // while the main window's check demands that it be empty.
  EXPECT_TRUE(spec.navigation && spec.new_window && spec.hand_over && spec.title_changed &&
              spec.document_committed && spec.permission && spec.process_ended &&
              spec.recovered_by_user && spec.response);
  // The order counts too: a new conversation window goes through the same three steps as one that
  // is brought back to the front.
  EXPECT_EQ(conv->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
}

// A page whose web process keeps dying comes back by itself three times a
// minute at most; a reload by the user starts the count anew. Each view
// counts for itself.
TEST_F(WindowKindsTest, RecoveryComesBackByItselfThreeTimesThenWaitsForTheUser) {
  using shell::ProcessEnd;
  using shell::RecoveryAnswer;
  auto main = open_main();
  ASSERT_TRUE(main);
  // A pop-up gets its hooks from the same context but without a WindowSpec, so it shows whether
  // the count belongs to the view or to the context.
  shell::PageHooks popup = popup_hooks(context);
  ASSERT_TRUE(popup.process_ended && popup.recovered_by_user);
  // The braced list needs one element type, so the WindowSpec pointer is cast to its PageHooks
  // base and both views run through the same checks.
  for (const shell::PageHooks* hooks : {static_cast<const shell::PageHooks*>(&main->spec),
                                        static_cast<const shell::PageHooks*>(&popup)}) {
    EXPECT_EQ(hooks->unresponsive_limit, std::chrono::seconds(30));
    EXPECT_EQ(hooks->recovery_notice,
              "La página dejó de funcionar varias veces seguidas. Quillora no volverá a cargarla "
              "sola.");
    EXPECT_EQ(hooks->reload_label, "Volver a cargar");
  }
  // The clock stands still here, so the three crashes and the hang after them fall in the same
  // minute. Crashes and hangs share one count: the fourth end gets the notice although it is the
  // first of its sort.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(main->spec.process_ended(ProcessEnd::kCrashed), RecoveryAnswer::kReload) << i;
  EXPECT_EQ(main->spec.process_ended(ProcessEnd::kUnresponsive), RecoveryAnswer::kNotice);
  EXPECT_EQ(popup.process_ended(ProcessEnd::kCrashed), RecoveryAnswer::kReload);  // its own count
  // The clock has not moved, so only the user's reload can explain why the next crash is answered
  // with a reload again.
  main->spec.recovered_by_user();
  EXPECT_EQ(main->spec.process_ended(ProcessEnd::kCrashed), RecoveryAnswer::kReload);
  // A minute later the earlier ones no longer count.
  now += std::chrono::seconds(60);
  // The pop-up already has one end, recorded exactly 60 s ago. If that one still counted, the
  // third pass would be the fourth end and get the notice, so the loop also fixes the edge: an age
  // of 60 s is already too old.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(popup.process_ended(ProcessEnd::kCrashed), RecoveryAnswer::kReload) << i;
}

// One web process shared by several views: when the program ends it because
// one page stopped answering, the others learn of it as an end the program
// made, and come back too when that news arrives within 5 s. Any other end
// the program makes leaves the page as it is.
TEST_F(WindowKindsTest, ViewsSharingAHungProcessComeBackWithIt) {
  using shell::ProcessEnd;
  using shell::RecoveryAnswer;
  // One row per distance between the two ends; nullopt means that no page hung at all.
  struct Case {
    std::string what;
    std::optional<std::chrono::milliseconds> hung_before;  // the hung page's end, this long before
    RecoveryAnswer answer;
  };
  // The window is open at its far end: 4999 ms still brings the page back, 5000 ms does not.
  const std::vector<Case> cases = {
      {"no page hung", std::nullopt, RecoveryAnswer::kNothing},
      {"at the same moment", std::chrono::milliseconds(0), RecoveryAnswer::kReload},
      {"just inside the window", std::chrono::milliseconds(4999), RecoveryAnswer::kReload},
      {"5 s later: another end", std::chrono::milliseconds(5000), RecoveryAnswer::kNothing},
  };
  for (const auto& c : cases) {
    // A shell and a context for each row, so that a hang recorded by one row cannot answer for the
    // next.
    FakeShell fresh;
    auto own = std::make_shared<WindowContext>(
        fresh, Settings{kOrigin, "svc.example", "quillora://app", "/*page script*/"},
        make_url_policy("svc.example", "quillora"));
    // An hour past the epoch, so a default time_point lies far outside the 5 s window and cannot
    // pass for a recent hang.
    auto at = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    own->clock = [&at] { return at; };
    // Both sets of hooks come from one context, which is how the second view can learn of the
    // first one's hang.
    shell::PageHooks hung = popup_hooks(own);
    shell::PageHooks sharing = popup_hooks(own);
    if (c.hung_before) {
      // The hung page itself is reloaded, since this is the first end in its own count.
      EXPECT_EQ(hung.process_ended(ProcessEnd::kUnresponsive), RecoveryAnswer::kReload);
      at += *c.hung_before;
    }
    EXPECT_EQ(sharing.process_ended(ProcessEnd::kEndedByProgram), c.answer) << c.what;
  }
}

// The permission and both ways out to the system follow the document that
// the window (or pop-up) committed last; each view has its own.
TEST_F(WindowKindsTest, HooksFollowTheDocumentCommittedLastInTheirOwnView) {
  auto main = open_main();
  ASSERT_TRUE(main);
  shell::PageHooks popup = popup_hooks(context);
  ASSERT_TRUE(popup.navigation && popup.new_window && popup.hand_over && popup.document_committed &&
              popup.permission);
  // Run for both views before they part ways: no permission before a document is committed, then
  // fullscreen for the service's page, and pointer lock refused even there.
  for (shell::PageHooks* spec : {static_cast<shell::PageHooks*>(&main->spec), &popup}) {
    EXPECT_FALSE(spec->permission(shell::PagePermission::kFullscreen));  // nothing committed
    spec->document_committed("https://svc.example/admin");
    EXPECT_TRUE(spec->permission(shell::PagePermission::kFullscreen));
    EXPECT_FALSE(spec->permission(shell::PagePermission::kPointerLock));
  }
  // The same document asks twice, but the list below holds the address once. The pop-up's request
  // still goes through, because what main's document has used up does not count against it.
  main->spec.hand_over("mailto:a@b.c", false);
  main->spec.hand_over("mailto:a@b.c", false);
  popup.hand_over("mailto:p@b.c", false);  // the pop-up's document has its own
  EXPECT_EQ(shell.opened_externally, (std::vector<std::string>{"mailto:a@b.c", "mailto:p@b.c"}));

  // Committing a page from another host takes back what the pop-up's earlier document had. The
  // list stays at two entries, and main keeps fullscreen because its own document has not changed.
  popup.document_committed("https://evil.example/");
  EXPECT_FALSE(popup.permission(shell::PagePermission::kFullscreen));
  EXPECT_FALSE(popup.new_window("mailto:p@b.c", false));
  EXPECT_EQ(shell.opened_externally.size(), 2u);
  EXPECT_TRUE(main->spec.permission(shell::PagePermission::kFullscreen));
  // A pop-up asks for a conversation window like any window.
  EXPECT_FALSE(popup.new_window("https://svc.example/admin/conversations/4", false));
  // The hook only queues the opening, so the window can be looked up only after the posted tasks
  // have run.
  shell.run_posted();
  EXPECT_TRUE(shell.fake("conv-4"));
}

// The comparison is exact: a different case, a trailing space or an empty label all give
// "conversation", so no near miss is given the main window's settings.
TEST(WindowKind, FollowsTheLabelAlone) {
  for (auto [label, kind] : {std::pair{"main", "main"},
                             {"conv-1", "conversation"},
                             {"Main", "conversation"},
                             {"main ", "conversation"},
                             {"", "conversation"}})
    EXPECT_EQ(window_kind(label), kind) << label;
}

// White space is trimmed at both ends, including the Unicode kinds such as U+3000, U+00A0, U+2003
// and U+202F. If nothing is left, the general word stands in for the name, and the program's name
// is appended either way.
TEST_F(WindowKindsTest, InitialConversationTitle) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "Conversación · Quillora"}, {"", "Conversación · Quillora"},
      {"   ", "Conversación · Quillora"},        {"\t\n\u3000\u00a0", "Conversación · Quillora"},
      {"  Ana Pérez  ", "Ana Pérez · Quillora"}, {"\u2003Zoë\u202f", "Zoë · Quillora"},
      {"Ana\u200b", "Ana\u200b · Quillora"},  // zero-width space is not white space
  };
  // Each row needs an id of its own: opening a conversation that is already open keeps its window
  // and title, so a repeated id would test nothing.
  std::uint64_t id = 1;
  for (const auto& [title, expected] : cases) {
    ASSERT_TRUE(open_conversation(context, id, title).ok());
    EXPECT_EQ(shell.fake(conversation_label(id))->title, expected);
    ++id;
  }
}

TEST_F(WindowKindsTest, CascadeFromTheMainWindowCorner) {
  struct Case {
    int already_open;  // conversation windows open before, beside the main window
    std::optional<shell::Point> main_corner;
    std::optional<double> scale;
    std::optional<shell::Point> expected_move;
  };
  const Case cases[] = {
      {0, shell::Point{100, 50}, 1.0, shell::Point{208, 118}},         // n=1: 108, 68
      {2, shell::Point{0, 0}, 1.0, shell::Point{164, 124}},            // n=3
      {2, shell::Point{0, 0}, 1.5, shell::Point{246, 186}},            // n=3 at 1.5
      {0, shell::Point{-500, -20}, 1.3, shell::Point{-360, 68}},       // 140.4, 88.4 truncated
      {0, shell::Point{10, 10}, std::nullopt, shell::Point{118, 78}},  // scale unreadable: 1.0
      {0, std::nullopt, 2.0, std::nullopt},                            // position unreadable
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.already_open);
    FakeShell fresh;
    auto ctx = std::make_shared<const WindowContext>(fresh, context->settings, context->url_policy);
    // Built through build_window directly, since only a window labelled "main" with a settable
    // position and scale is needed here.
    ASSERT_TRUE(build_window(ctx, "main", shell::Content::asset("index.html"), "Quillora", 1, 1));
    auto main = fresh.fake("main");
    // Set before any conversation opens, because the placement is worked out at the moment of
    // opening.
    main->position = c.main_corner;
    main->scale = c.scale;
    // Ids from 100 up keep these windows apart from conversation 7, the one being measured.
    for (int i = 0; i < c.already_open; ++i)
      ASSERT_TRUE(open_conversation(ctx, 100 + i, std::nullopt).ok());

    ASSERT_TRUE(open_conversation(ctx, 7, std::nullopt).ok());
    auto conv = fresh.fake("conv-7");
    ASSERT_TRUE(conv);
    // Without a readable corner there is nothing to count from: the window is not moved at all,
    // but it is still shown and focused.
    if (c.expected_move)
      EXPECT_EQ(conv->moves, std::vector<shell::Point>{*c.expected_move});
    else
      EXPECT_TRUE(conv->moves.empty());
    EXPECT_EQ(conv->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  }
}

// Calls the arithmetic directly with values that no real screen gives. The offset has to be worked
// out in a wider type and limited before it becomes a 32-bit coordinate, since converting an
// out-of-range double to an integer is undefined in C++.
TEST(CascadePosition, DropsFractionsAndStaysIn32Bits) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    shell::Point corner;
    double scale;
    std::size_t n;
    shell::Point expected;
  };
  // At scale 1.25 with n = 1, 108 and 68 become 135 and 85. At -1.3 the products -140.4 and -88.4
  // lose their fraction toward zero. Each axis is limited by itself: kMax - 10 plus 80 stops at
  // kMax, while kMin + 40 in the same row is kept.
  const Case cases[] = {
      {{0, 0}, 1.1, 0, {88, 44}},
      {{0, 0}, 1.25, 1, {135, 85}},
      {{0, 0}, -1.5, 0, {-120, -60}},  // toward zero
      {{0, 0}, -1.3, 1, {-140, -88}},
      {{kMax - 10, kMin}, 1.0, 0, {kMax, kMin + 40}},
      {{0, 0}, 1e12, 0, {kMax, kMax}},
      {{kMin, kMin}, -1e12, 0, {kMin, kMin}},
      {{0, 0}, 1.0, std::size_t{1} << 40, {kMax, kMax}},
      {{5, 5}, std::numeric_limits<double>::infinity(), 0, {kMax, kMax}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(cascade_position(c.corner, c.scale, c.n), c.expected);
  }
}

TEST_F(WindowKindsTest, OpeningAnOpenConversationBringsItToTheFrontUnchanged) {
  open_main();
  ASSERT_TRUE(open_conversation(context, 7, "Ana").ok());
  auto conv = shell.fake("conv-7");
  // Gives the window an address and a title that differ from those it opened with, so that a
  // reload or a retitling by the second call would show.
  conv->current_url = "https://svc.example/admin/other";  // the user moved on
  conv->title = "Otra página";
  // Clears the record of the first opening, so the list below holds only what the second call did.
  conv->actions.clear();

  ASSERT_TRUE(open_conversation(context, 7, "Beatriz").ok());
  // Main and the one conversation window: the second call, with another name, created nothing.
  EXPECT_EQ(shell.created.size(), 2u);
  EXPECT_EQ(conv->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_TRUE(conv->navigations.empty());
  EXPECT_EQ(conv->title, "Otra página");
  EXPECT_EQ(conv->moves.size(), 1u);  // only the first placement
}

TEST_F(WindowKindsTest, ReopeningAfterCloseMakesANewWindowPlacedByTheOpenWindows) {
  auto main = open_main();
  main->position = shell::Point{0, 0};
  ASSERT_TRUE(open_conversation(context, 7, std::nullopt).ok());
  ASSERT_TRUE(open_conversation(context, 8, std::nullopt).ok());
  // Closing frees the label, so the next call for 7 has to create a window and cannot raise the
  // old one.
  shell.fake("conv-7")->close();

  ASSERT_TRUE(open_conversation(context, 7, std::nullopt).ok());
  // created keeps closed windows as well: main, 7, 8 and the second 7.
  EXPECT_EQ(shell.created.size(), 4u);
  // main and conv-8 open: n = 2.
  EXPECT_EQ(shell.fake("conv-7")->moves, (std::vector<shell::Point>{{136, 96}}));
}

TEST_F(WindowKindsTest, IdZeroShowsTheListInTheMainWindow) {
  auto main = open_main();
  ASSERT_TRUE(open_conversation(context, 0, "Ana").ok());
  // Id 0 stands for no conversation; the name passed along with it has no effect.
  EXPECT_EQ(main->navigations, std::vector<std::string>{"https://svc.example/admin/conversations"});
  EXPECT_EQ(main->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_EQ(shell.created.size(), 1u);

  // A closed main comes back, as at start, in front.
  main->close();
  // The local main still holds the closed window, so the new one has to be looked up by its label
  // afterwards.
  EXPECT_TRUE(open_conversation(context, 0, std::nullopt).ok());
  ASSERT_EQ(shell.created.size(), 2u);
  auto again = shell.fake("main");
  ASSERT_TRUE(again);
  testing::expect_main_window_settings(again->spec);
  // The new main window starts from its own asset and is not sent on to the list, unlike one that
  // was already open.
  EXPECT_TRUE(again->navigations.empty());
  EXPECT_EQ(again->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
}

TEST_F(WindowKindsTest, WithoutMainWindowAConversationOpensUnmoved) {
  // With main closed there is no corner to cascade from, so the window stays where the system puts
  // it.
  open_main()->close();
  ASSERT_TRUE(open_conversation(context, 9, std::nullopt).ok());
  auto conv = shell.fake("conv-9");
  ASSERT_TRUE(conv);
  EXPECT_TRUE(conv->moves.empty());
  EXPECT_EQ(conv->actions, (std::vector<std::string>{"unminimize", "show", "focus"}));
  // It says that no inbox check runs.
  ASSERT_TRUE(conv->strip);
  EXPECT_EQ(conv->strip->text, "El buzón está cerrado: no recibirás avisos nuevos");
}

TEST_F(WindowKindsTest, FailedCreationIsReturnedAndNothingElseHappens) {
  auto main = open_main();
  // From here on the fake refuses to create windows and gives this text as the reason, which has
  // to reach the caller unchanged.
  shell.fail_create = "sin memoria";
  const auto error = open_conversation(context, 7, std::nullopt);
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().message, "sin memoria");
  // Main must not be raised or focused as a substitute when the conversation could not be opened.
  EXPECT_TRUE(main->actions.empty());
  EXPECT_EQ(shell.created.size(), 1u);
}

TEST_F(WindowKindsTest, FailingWindowOperationsAreIgnored) {
  auto main = open_main();
  main->fail_operations = true;  // position, scale, navigation all fail
  // Only a failed creation counts as an error. Navigating or raising main may fail and the call
  // still reports success.
  EXPECT_TRUE(open_conversation(context, 0, std::nullopt).ok());
  EXPECT_TRUE(open_conversation(context, 7, std::nullopt).ok());
  // Main's position could not be read, so the new window was left unmoved.
  EXPECT_TRUE(shell.fake("conv-7")->moves.empty());
}

// Unlike the title at opening, the page's title gets no suffix, so "Ana · Quillora" is not given a
// second one. It is trimmed the same way, and a blank title falls back to the general one.
TEST_F(WindowKindsTest, ConversationTitleFollowsTheDocumentTitle) {
  open_main();
  ASSERT_TRUE(open_conversation(context, 7, "Ana").ok());
  auto conv = shell.fake("conv-7");
  const std::pair<const char*, const char*> cases[] = {
      {"  Ana Pérez — Chat ", "Ana Pérez — Chat"}, {"\u00a0Ana\u3000", "Ana"},
      {"   ", "Conversación · Quillora"},          {"", "Conversación · Quillora"},
      {"Ana · Quillora", "Ana · Quillora"},
  };
  for (const auto& [document_title, expected] : cases) {
    conv->spec.title_changed(document_title);
    EXPECT_EQ(conv->title, expected) << document_title;
  }
  conv->fail_operations = true;
  // No value is compared: the hook only has to return normally when the window refuses the title.
  conv->spec.title_changed("Ignored");  // a failed title change is ignored
}

TEST_F(WindowKindsTest, NewWindowHookOpensAConversationOnTheUiThread) {
  auto main = open_main();
  // The hook answers false and queues the work. The window must not exist before run_posted,
  // because it is not to be created inside the view's callback.
  EXPECT_FALSE(main->spec.new_window("https://svc.example/admin/conversations/12", true));
  EXPECT_FALSE(shell.fake("conv-12"));
  shell.run_posted();
  auto conv = shell.fake("conv-12");
  ASSERT_TRUE(conv);
  EXPECT_EQ(conv->title, "Conversación · Quillora");
}

// The bridge's origin is the service's as a page serialises its own; a
// service address that names no origin a page could have gets no bridge.
TEST(WindowKinds, TheBridgeOriginIsTheServicesAsAPageSerialisesIt) {
  // The host is put in lower case, the path is dropped, and so is port 443, the default for https;
  // port 8443 stays. An origin left in any other spelling would not equal the one the page
  // reports.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://svc.example", "https://svc.example"},
      {"https://SVC.example:443/admin", "https://svc.example"},
      {"https://svc.example:8443", "https://svc.example:8443"},
      {"quillora://app", ""},
      {"not an address", ""},
  };
  for (const auto& [service, origin] : cases) EXPECT_EQ(bridge_origin(service), origin) << service;
}

}  // namespace
}  // namespace quillora
