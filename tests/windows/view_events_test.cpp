// A web view's events, raised by the stand-in runtime with the SDK's own
// interfaces, through the back end's real event handling.
#include "shell/windows/view_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stand_in_args.h"

namespace quillora::shell::windows {
namespace {

using namespace testing;  // NOLINT: the stand-in runtime's pieces

// Raises web view events with hand-made argument objects and checks what the event handling
// answers on them and what it asks of its surroundings. Questions go to the hooks in the window's
// spec, page commands go to the delegate, and actions go out through the carrier; the fixture
// records all three. A navigation has two stages tied together by its id: it starts, and later its
// content loads, which commits the document. Many expectations depend on which of these stages was
// reached, so the order of the calls in a test matters.
constexpr const char* kService = "https://svc.example";
constexpr const char* kOwn = "quillora://app";

// Records the commands that reach the rules.
class RecordingDelegate final : public AppDelegate {
 public:
  Expected<void> setup() override { return {}; }
  void second_instance() override {}
  void window_event(Window&, WindowEvent) override {}
  void command(const CommandCall& call, Reply reply) override {
    // Calls and replies are added in pairs, so the same index in both belongs to one command.
    // Keeping the reply lets a test answer it later, even after the page has changed.
    calls.push_back(call);
    replies.push_back(std::move(reply));
  }
  void notification_action(NotificationAction, std::string_view) override {}
  PageHooks popup_hooks() override { return {}; }
  std::vector<CommandCall> calls;
  std::vector<Reply> replies;
};

// A window whose hooks answer as a table says, and record what they see.
struct Fixture {
  explicit Fixture(CertificateHold certificates = CertificateHold({}, {}))
      : events(spec, &delegate, carrier(), std::move(certificates), kOwn) {
    spec.label = "main";
    spec.bridge_origin = kService;
    spec.navigation = [this](const NavigationRequest& request) {
      const std::string_view url = request.url;
      // Every question put to the rules leaves an entry, so an empty record proves that the hook
      // was not asked.
      seen.push_back("navigation " + std::string(url) +
                     (request.user_gesture ? " by the user" : ""));
      // The answer depends on the address alone: mailto goes outside, tel is handed over at once,
      // elsewhere.example asks for a new window, file is cancelled, and the rest proceeds.
      if (url.starts_with("mailto:")) return NavigationAnswer::kOutside;
      if (url.starts_with("tel:")) return NavigationAnswer::kHandOverNow;
      if (url.starts_with("https://elsewhere.example/")) return NavigationAnswer::kNewWindow;
      if (url.starts_with("file:")) return NavigationAnswer::kCancel;
      return NavigationAnswer::kProceed;
    };
    spec.hand_over = [this](std::string_view url, bool) {
      seen.push_back("hand over " + std::string(url));
    };
    spec.load_failed = [this](std::string_view url, LoadFailure why) {
      // The failure is written as its enum number, so the digits in the expected strings change if
      // the enumerators are reordered.
      seen.push_back("failed " + std::string(url) + " " + std::to_string(static_cast<int>(why)));
      return true;
    };
    spec.new_window = [](std::string_view url, bool gesture) {
      // Both conditions must hold: a service address without a user gesture is refused, as is a
      // foreign address with one.
      return gesture && url.starts_with(kService);
    };
    spec.permission = [](PagePermission p) { return p == PagePermission::kNotifications; };
  }
  ViewEvents::Carrier carrier() {
    return {[this](std::string_view json) { posted.emplace_back(json); },
            [this](std::string_view, std::optional<Size> asked,
                   std::function<void(ComRef<ICoreWebView2>)> done) {
              // The pop-up is not made here. The callback is kept, so a test decides when the
              // window is ready and whether it could be made.
              popup_asked = asked;
              popup_done = std::move(done);
            },
            [this](ProcessFailureStep step) { steps.push_back(step); },
            [this](std::string_view url) { seen.push_back("load again " + std::string(url)); },
            [this](std::string_view url) { seen.push_back("pop-up " + std::string(url)); },
            [this](std::chrono::milliseconds limit) { waits.push_back(limit); }};
  }
  // A navigation of the top document to `url` that commits.
  void load(const std::string& url, UINT64 id) {
    // The argument object is COM style, created with one reference that the test gives back with
    // Release once the event has been handled.
    auto* start = new NavigationStarting(url, id);
    events.navigation_starting(start);
    start->Release();
    auto* loading = new ContentLoading(id, false);
    // The same id as the start, which is what makes this the commit of that navigation.
    events.content_loading(loading, url);
    loading->Release();
  }
  // A navigation of the top document to `url`: whether it was cancelled.
  bool start(const std::string& url, UINT64 id, bool redirected = false) {
    auto* start = new NavigationStarting(url, id);
    start->redirected = redirected;
    events.navigation_starting(start);
    // Read before Release, since the object may be gone after it.
    const bool cancelled = start->cancel;
    start->Release();
    return cancelled;
  }
  void commit(const std::string& url, UINT64 id) {
    // Commits without a start, for tests that call start themselves and look at the state between
    // the two.
    auto* loading = new ContentLoading(id, false);
    events.content_loading(loading, url);
    loading->Release();
  }
  void message(const std::string& source, const std::string& text) {
    auto* m = new WebMessage(source, text);
    events.web_message_received(m);
    m->Release();
  }

  WindowSpec spec;
  RecordingDelegate delegate;
  std::vector<std::string> seen;
  std::vector<std::string> posted;
  std::function<void(ComRef<ICoreWebView2>)> popup_done;
  std::optional<Size> popup_asked;
  std::vector<ProcessFailureStep> steps;
  std::vector<std::chrono::milliseconds> waits;
  // Declared last so that the spec and delegate it refers to, and the records the carrier writes
  // to, are built before it and destroyed after it.
  ViewEvents events;
};

// The args are JSON text inside a JSON string, so they are unescaped once on the way and reach the
// delegate as {"n":2}.
const std::string kCall = R"({"id":1,"name":"notify","args":"{\"n\":2}"})";

// The sender's address and the committed document must both belong to the bridge's origin, with no
// navigation pending. The cases after the first break one or more of these conditions, or take the
// bridge away.
TEST(ViewEventsBridge, OnlyACommittedServiceDocumentSpeaksAndNeverWhileANavigationIsPending) {
  const std::string inbox = std::string(kService) + "/inbox";
  struct Case {
    const char* why;
    std::string document;  // committed in the top frame
    std::string source;
    bool navigate_first;  // a navigation of the top document has started, not committed
    bool has_bridge;      // the window's spec names the service as the bridge's origin
    bool reaches_rules;
  };
  const std::vector<Case> cases = {
      {"the service's committed document", inbox, inbox, false, true, true},
      {"a foreign source", inbox, "https://evil.example/inbox", false, true, false},
      {"the service's port differs", inbox, std::string(kService) + ":8443/inbox", false, true,
       false},
      {"an opaque source", inbox, "data:text/html,x", false, true, false},
      {"the service, while its next document is on the way", inbox, inbox, true, true, false},
      // Any page can post through the runtime's own object, relay or not.
      {"a foreign page that committed, for itself", "https://evil.example/",
       "https://evil.example/", false, true, false},
      {"a pop-up's service page: pop-ups have no bridge", inbox, inbox, false, false, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    // An empty bridge origin stands for a window without a bridge.
    if (!c.has_bridge) f.spec.bridge_origin.clear();
    f.load(c.document, 1);
    // Started but never committed, so the inbox is still the document shown while its successor is
    // pending.
    if (c.navigate_first) f.start(std::string(kService) + "/next", 2);
    f.message(c.source, kCall);
    // An assertion, because the lines below index the first call.
    ASSERT_EQ(f.delegate.calls.size(), c.reaches_rules ? 1u : 0u) << c.why;
    if (!c.reaches_rules) continue;
    EXPECT_EQ(f.delegate.calls[0].name, "notify");
    EXPECT_EQ(f.delegate.calls[0].args_json, "{\"n\":2}");
    EXPECT_EQ(f.delegate.calls[0].window_label, "main");
    // The delegate is told the full address of the sender, path included, and not just its origin.
    EXPECT_EQ(f.delegate.calls[0].page_url, c.source);
  }
}

TEST(ViewEventsBridge, ARepliesReachesTheDocumentThatAskedOrNobody) {
  Fixture f;
  f.load(std::string(kService) + "/inbox", 1);
  f.message(std::string(kService) + "/inbox", kCall);
  // A second call from the same document. Its reply is held back until that document has been
  // replaced.
  f.message(std::string(kService) + "/inbox", R"({"id":2,"name":"x","args":"null"})");
  ASSERT_EQ(f.delegate.replies.size(), 2u);
  f.delegate.replies[0].resolve("{\"shown\":true}");
  ASSERT_EQ(f.posted.size(), 1u);
  // The resolved value goes in as JSON, not as a quoted string, and the id is the one the page
  // sent with its call.
  EXPECT_EQ(f.posted[0], R"({"id":1,"ok":true,"value":{"shown":true}})");
  // The page moved on: its calls count from 1 again, so an old reply is dropped.
  f.load(std::string(kService) + "/other", 3);
  // The new document is of the same origin, so comparing origins would not be enough: the reply is
  // bound to the document that was loaded when the call came in.
  f.delegate.replies[1].reject("too late");
  EXPECT_EQ(f.posted.size(), 1u);
}

// The same three addresses are raised first in a frame and then at the top. Both are cancelled in
// the view, but only the top one leads to an action.
TEST(ViewEventsNavigation, AFramesOutsideAddressGoesNowhereAndTheTopDocumentsIsCarriedOut) {
  struct Case {
    std::string url;
    std::string carried;  // what the top document's navigation leads to
  };
  const std::vector<Case> cases = {
      {"mailto:a@b.example", "hand over mailto:a@b.example"},
      {"tel:+34600000000", "hand over tel:+34600000000"},
      {"https://elsewhere.example/x", "pop-up https://elsewhere.example/x"},
  };
  for (const auto& c : cases) {
    Fixture f;
    // The last argument marks a user gesture, which shows up as "by the user" in the record.
    auto* frame = new NavigationStarting(c.url, 5, true);
    f.events.frame_navigation_starting(frame);
    EXPECT_TRUE(frame->cancel) << c.url;
    frame->Release();
    EXPECT_EQ(f.seen, (std::vector<std::string>{"navigation " + c.url + " by the user"}))
        << c.url << ": a frame's goes nowhere";

    auto* top = new NavigationStarting(c.url, 6, true);
    f.events.navigation_starting(top);
    EXPECT_TRUE(top->cancel) << c.url;
    top->Release();
    EXPECT_EQ(f.seen.back(), c.carried);
    // Three entries in all: the frame's question, the top document's question and the one action
    // that followed it.
    EXPECT_EQ(f.seen.size(), 3u) << c.url;
    // A cancelled navigation must not leave the view waiting for a commit, or scripts would stay
    // blocked in the page that is still shown.
    EXPECT_TRUE(f.events.may_evaluate()) << "the old document stays";
  }
}

// The thread's keyboard and mouse as if only these were held down.
void hold(std::initializer_list<int> keys) {
  BYTE state[256]{};
  // The high bit of a key's byte means that it is down. All other keys are zero, so each call
  // replaces the whole state instead of adding to it.
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

// Modifier keys are reported only together with a link click. A click is a user's navigation to an
// address other than the current one, so a script's navigation and a reload both report none,
// whatever is held.
TEST(ViewEventsNavigation, AUsersClickCarriesTheKeysAndButtonHeldAndNothingElseDoes) {
  struct Case {
    const char* why;
    std::string url;
    bool gesture;
    std::initializer_list<int> held;
    std::string seen;  // link click, Ctrl, Shift, middle button
  };
  const std::string page = std::string(kService) + "/c/1";
  const std::string other = std::string(kService) + "/c/2";
  const std::vector<Case> cases = {
      {"a plain click", other, true, {}, "click ---"},
      {"with Ctrl", other, true, {VK_CONTROL}, "click C--"},
      {"with Shift", other, true, {VK_SHIFT}, "click -S-"},
      {"with the middle button", other, true, {VK_MBUTTON}, "click --M"},
      {"a script's, whatever is held", other, false, {VK_CONTROL, VK_MBUTTON}, "none ---"},
      {"Ctrl+R on the document: no click", page, true, {VK_CONTROL}, "none ---"},
  };
  for (const auto& c : cases) {
    Fixture f;
    // The committed address is what the next one is compared with. Without this load the Ctrl+R
    // case could not be told from a click.
    f.load(page, 1);
    std::string seen;
    // Takes the place of the fixture's hook and writes the request as a short code: Ctrl with a
    // link click gives "click C--".
    f.spec.navigation = [&](const NavigationRequest& r) {
      seen = std::string(r.link_click ? "click " : "none ") + (r.ctrl ? "C" : "-") +
             (r.shift ? "S" : "-") + (r.middle_button ? "M" : "-");
      return NavigationAnswer::kProceed;
    };
    hold(c.held);
    auto* start = new NavigationStarting(c.url, 2, c.gesture);
    // The keys are read while the event is handled, so they must be held before this call and let
    // go only after it.
    f.events.navigation_starting(start);
    start->Release();
    // Lets every key go, so that later tests on this thread start with nothing held.
    hold({});
    EXPECT_EQ(seen, c.seen) << c.why;
  }
}

TEST(ViewEventsNavigation, TheRuntimesOwnLaunchOfAnExternalSchemeIsAlwaysCancelled) {
  // The rules hand over what they allow through the navigation hook; the
  // runtime's own launch (and its prompt) never happens.
  for (const char* uri : {"mailto:a@b.example", "tel:+34600000000", "ms-settings:privacy"}) {
    auto* launch = new LaunchingExternalScheme(uri);
    // Called on the class, without a fixture: the answer does not depend on a window, its spec or
    // its hooks.
    ViewEvents::launching_external_scheme(launch);
    EXPECT_TRUE(launch->cancel) << uri;
    launch->Release();
  }
}

// A failed navigation is reported unless the rules cancelled it or the server did send an answer.
// The second exception needs the HTTP status, which an older runtime does not supply, so there the
// same 404 counts as a failure.
TEST(ViewEventsNavigation, FailuresAreToldOnlyForNavigationsLetProceed) {
  using S = COREWEBVIEW2_WEB_ERROR_STATUS;
  struct Case {
    const char* why;
    std::string url;
    S status;
    int http;
    // Whether the argument object offers the newer interface that carries the HTTP status.
    bool newer;
    std::vector<std::string> seen_after_start;
  };
  const std::vector<Case> cases = {
      {"unreachable",
       "https://svc.example/",
       COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE,
       0,
       true,
       {"failed https://svc.example/ 0"}},
      {"an external scheme ends aborted: not a network failure",
       "https://svc.example/x",
       COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED,
       0,
       true,
       {"failed https://svc.example/x 2"}},
      {"a 404 answer is a page",
       "https://svc.example/none",
       COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN,
       404,
       true,
       {}},
      {"an older runtime gives no status code",
       "https://svc.example/none",
       COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN,
       404,
       false,
       {"failed https://svc.example/none 2"}},
      {"cancelled by the rules: nothing told",
       "file:///C:/x",
       COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED,
       0,
       true,
       {}},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto* start = new NavigationStarting(c.url, 9);
    f.events.navigation_starting(start);
    start->Release();
    // Drops the question asked at the start, so that only what the completion causes is compared.
    f.seen.clear();
    // Id 9 links the completion to the start above. In the file: case that start was cancelled by
    // the hook, and so its completion is passed over.
    auto* done = new NavigationCompleted(9, false, c.status, c.http, c.newer);
    f.events.navigation_completed(done);
    done->Release();
    EXPECT_EQ(f.seen, c.seen_after_start) << c.why;
  }
}

TEST(ViewEventsNavigation, ScriptsWaitForTheCommitAndCarryTheDocumentsOrigin) {
  {
    // The program's own pages have an origin too: an error page's retry.
    Fixture f;
    const std::string offline = std::string(kOwn) + "/offline.html?u=x";
    // Must come before the load: a navigation to the program's own origin that was not announced
    // is taken for a page's and cancelled.
    f.events.program_navigates(offline);
    f.load(offline, 1);
    const auto script = f.events.guarded_for_document("retry()");
    ASSERT_TRUE(script);
    // The guard compares the origin only, so the path and the query of the document do not appear
    // in it.
    EXPECT_NE(script->find("location.origin === \"quillora://app\""), std::string::npos);
  }
  Fixture f;
  EXPECT_FALSE(f.events.guarded_for_document("x()")) << "no document yet";
  f.load(std::string(kService) + "/inbox", 1);
  const auto script = f.events.guarded_for_document("x()");
  ASSERT_TRUE(script);
  EXPECT_NE(script->find("location.origin === \"https://svc.example\""), std::string::npos);
  auto* start = new NavigationStarting(std::string(kService) + "/next", 2);
  f.events.navigation_starting(start);
  start->Release();
  // Starting is enough to stop scripts, although the inbox is still the committed document.
  EXPECT_FALSE(f.events.may_evaluate());
  EXPECT_FALSE(f.events.guarded_for_document("x()")) << "it would run in the next document";
  // The second argument marks an error page. The navigation is no longer pending after this, yet
  // scripts are still refused because the document is not the one asked for.
  auto* error = new ContentLoading(2, true);
  f.events.content_loading(error, "https://svc.example/next");
  error->Release();
  EXPECT_FALSE(f.events.guarded_for_document("x()")) << "the runtime's error page";
}

// An address of the program's own origin is let through only when the program announced that very
// address and the navigation did not arrive by a redirect. Other hosts of the scheme go to the
// rules like any foreign address.
TEST(ViewEventsOwnOrigin, OnlyTheProgramsOwnNavigationsReachItsPages) {
  const std::string start = std::string(kOwn) + "/start.html";
  const std::string offline = std::string(kOwn) + "/offline.html?u=https%3A%2F%2Fsvc.example%2Fa";
  struct Case {
    const char* why;
    std::string expected;  // the program's own navigation, if any
    std::string url;
    bool redirected;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"the program's own", offline, offline, false, false},
      {"a page's link, script or form", "", start, false, true},
      {"a page's, while the program expects another of its pages", offline, start, false, true},
      {"a redirect there", start, start, true, true},
      {"another host of the scheme is no page of ours", "", "quillora://other/x", false, false},
      {"the service", "", std::string(kService) + "/a", false, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.load(std::string(kService) + "/inbox", 1);
    // The announced address need not be the one that arrives: in the third case the offline page
    // is expected and the start page comes, which is cancelled.
    if (!c.expected.empty()) f.events.program_navigates(c.expected);
    // Loading the inbox asked the navigation hook once, and that entry must not count in the check
    // below.
    f.seen.clear();
    EXPECT_EQ(f.start(c.url, 2, c.redirected), c.cancelled) << c.why;
    // A cancelled one is never put to the rules: on the other platform the
    // engine refuses it before they see it.
    EXPECT_EQ(f.seen.empty(), c.cancelled) << c.why;
  }

  Fixture f;
  f.events.program_navigates(start);
  EXPECT_FALSE(f.start(start, 1));
  // The first start used up the announcement, so the same address is now treated as a page's own
  // attempt.
  EXPECT_TRUE(f.start(start, 2)) << "the program's navigation counts once";
  // Navigation 1 can still commit, because the cancelled second one did not take its place.
  f.commit(start, 1);
  // Allowed without a new announcement, since the address is that of the document already shown.
  EXPECT_FALSE(f.start(start, 3)) << "a reload of the program's page (an older runtime's)";
  // No frame and no page's new window shows one of the program's pages.
  auto* frame = new NavigationStarting(start, 4);
  f.events.frame_navigation_starting(frame);
  EXPECT_TRUE(frame->cancel);
  frame->Release();
  // This hook says yes to everything, so the refusal below cannot come from the rules.
  f.spec.new_window = [](std::string_view, bool) { return true; };
  auto* popup = new NewWindowRequested(start, true);
  f.events.new_window_requested(popup);
  // Handled at once, with no deferral taken: no window is asked for.
  EXPECT_EQ(popup->log, std::vector<std::string>{"handled"});
  popup->Release();
}

// The answer follows the document at the top. It turns true once the program's page is on its way,
// and turns false only when a page of another origin commits, not when that page's navigation
// starts.
TEST(ViewEventsOwnOrigin, ItsPagesAreServedOnlyToOneOfThemAtTheTop) {
  const std::string start = std::string(kOwn) + "/start.html";
  Fixture f;
  EXPECT_FALSE(f.events.serves_own_origin()) << "nothing yet";
  f.events.program_navigates(start);
  // Starts without committing, so the next check sees the page while its files are first needed.
  f.start(start, 1);
  EXPECT_TRUE(f.events.serves_own_origin()) << "the program's page on its way";
  f.commit(start, 1);
  EXPECT_TRUE(f.events.serves_own_origin());
  f.start(std::string(kService) + "/admin", 2);
  // The old page may still ask for its own files while the service is on its way.
  EXPECT_TRUE(f.events.serves_own_origin()) << "still there until the next one commits";
  f.commit(std::string(kService) + "/admin", 2);
  EXPECT_FALSE(f.events.serves_own_origin()) << "another origin's page asks";
  f.load("https://evil.example/", 3);
  EXPECT_FALSE(f.events.serves_own_origin());
}

// The log of the request shows the order of the calls made on it. A refusal is immediate, while an
// allowed window takes a deferral, is given its view or marked handled, and only then completes.
TEST(ViewEventsNewWindow, RefusedIsHandledAndAllowedIsGivenItsViewBeforeTheDeferralCompletes) {
  {
    Fixture f;
    auto* refused = new NewWindowRequested("https://evil.example/", true);
    f.events.new_window_requested(refused);
    EXPECT_EQ(refused->log, (std::vector<std::string>{"handled"}));
    refused->Release();
  }
  {
    Fixture f;
    auto* allowed = new NewWindowRequested(std::string(kService) + "/c/1", true);
    f.events.new_window_requested(allowed);
    // The event has returned with only a deferral taken, so the runtime keeps the request open
    // until the callback below is called.
    EXPECT_EQ(allowed->log, (std::vector<std::string>{"deferral"})) << "waits for the window";
    ASSERT_TRUE(f.popup_done);
    EXPECT_FALSE(f.popup_asked) << "window.open was given no size";
    // Any object stands for the new view: only its address is handed on.
    auto* view = reinterpret_cast<ICoreWebView2*>(new Deferral(allowed->log));
    f.popup_done(ComRef<ICoreWebView2>(view));
    view->Release();
    // The view must be set before the deferral completes, because completing lets the runtime go
    // on with whatever the request holds by then.
    EXPECT_EQ(allowed->log, (std::vector<std::string>{"deferral", "new window", "complete"}));
    allowed->Release();
  }
  {
    Fixture f;
    auto* failed = new NewWindowRequested(std::string(kService) + "/c/1", true);
    f.events.new_window_requested(failed);
    // An empty reference is how the carrier reports that no window could be made.
    f.popup_done(ComRef<ICoreWebView2>());
    EXPECT_EQ(failed->log, (std::vector<std::string>{"deferral", "handled", "complete"}))
        << "a window that could not be made opens none of the runtime's either";
    failed->Release();
  }
  {
    Fixture f;
    auto* sized = new NewWindowRequested(std::string(kService) + "/c/1", true);
    // With both set, the pop-up is asked for with a size. The allowed case above leaves them alone
    // and gets nullopt.
    sized->asked_width = 420;
    sized->asked_height = 300;
    f.events.new_window_requested(sized);
    ASSERT_TRUE(f.popup_asked);
    EXPECT_EQ(*f.popup_asked, (Size{420, 300})) << "the size window.open was given";
    // Finishes the request, so its deferral is not left open when the test lets go of it.
    f.popup_done(ComRef<ICoreWebView2>());
    sized->Release();
  }
}

// Each request ends with allow or deny, so the runtime has no reason to ask the user itself. Of
// these kinds only notifications is allowed, matching the fixture's permission hook.
TEST(ViewEventsPermissions, AlwaysAnExplicitAnswerNeverKeptInTheProfile) {
  struct Case {
    COREWEBVIEW2_PERMISSION_KIND kind;
    bool newer;
    COREWEBVIEW2_PERMISSION_STATE state;
    // What the argument object holds afterwards. TRUE in the last case is a value the handler had
    // no way to change, not one it chose.
    BOOL saves;
  };
  const std::vector<Case> cases = {
      {COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, true, COREWEBVIEW2_PERMISSION_STATE_ALLOW,
       FALSE},
      {COREWEBVIEW2_PERMISSION_KIND_CAMERA, true, COREWEBVIEW2_PERMISSION_STATE_DENY, FALSE},
      {COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS, true,
       COREWEBVIEW2_PERMISSION_STATE_DENY, FALSE},
      // An older runtime without the profile switch still gets its answer.
      {COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, false, COREWEBVIEW2_PERMISSION_STATE_DENY, TRUE},
  };
  for (const auto& c : cases) {
    Fixture f;
    auto* request = new PermissionRequested(c.kind, c.newer);
    f.events.permission_requested(request);
    EXPECT_EQ(request->state, c.state) << c.kind;
    EXPECT_EQ(request->saves_in_profile, c.saves) << c.kind;
    request->Release();
  }
}

// The failed navigation and the question about its certificate arrive as two events. The failure
// is kept back until the question is answered: a match loads the address again, and a mismatch
// then reports the failure.
TEST(ViewEventsCertificates, ATestBuildsFailureWaitsForTheCertificateQuestion) {
  const std::string trusted = "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n";
  const std::string url = "https://localhost:8443/inbox";
  struct Case {
    const char* why;
    std::string served;
    COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION action;
    std::vector<std::string> seen;
  };
  const std::vector<Case> cases = {
      {"the trusted certificate",
       trusted,
       COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW,
       {"load again " + url}},
      {"another one",
       "-----BEGIN CERTIFICATE-----\nWFla\n-----END CERTIFICATE-----\n",
       COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_CANCEL,
       {"failed " + url + " 1"}},
  };
  for (const auto& c : cases) {
    // The hold names the host without its port, and still applies to the address on port 8443.
    Fixture f(CertificateHold("localhost", trusted));
    auto* start = new NavigationStarting(url, 4);
    f.events.navigation_starting(start);
    start->Release();
    // Removes the start's question, so the emptiness checked below concerns the failure alone.
    f.seen.clear();
    auto* done = new NavigationCompleted(
        4, false, COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID, 0, true);
    f.events.navigation_completed(done);
    done->Release();
    EXPECT_TRUE(f.seen.empty()) << c.why << ": held until the certificate is decided";
    auto* question = new CertificateError(url, c.served);
    f.events.server_certificate_error(question);
    // The action is set within the event itself, with no deferral, so it can be read as soon as
    // the call returns.
    EXPECT_EQ(question->action, c.action) << c.why;
    question->Release();
    EXPECT_EQ(f.seen, c.seen) << c.why;
  }
}

// Follows one view through four kinds of process failure and checks the step chosen for each.
// Whether the rules are asked depends on the kind: only the exit of the render process and a hang
// that outlasts its limit raise the count.
TEST(ViewEventsProcessFailures, RenderAndBrowserExitsAndAHangReportedAgainAndAgain) {
  Fixture f;
  int asked = 0;
  // The rules' limit: once by itself, then the user decides.
  f.spec.unresponsive_limit = std::chrono::seconds(5);
  f.spec.process_ended = [&](ProcessEnd) {
    // The first question is answered with a reload and later ones with a notice, so the steps
    // below also show which question each of them came from.
    return ++asked == 1 ? RecoveryAnswer::kReload : RecoveryAnswer::kNotice;
  };
  const auto report = [&](COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    auto* args = new ProcessFailed(kind);
    f.events.process_failed(args);
    args->Release();
  };
  report(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  // Tells the event handling that the view works again, so the hang that follows is a new failure
  // and not part of the first.
  f.events.view_restored();
  report(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  report(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  // The repeated reports of one hang start one wait of the page's limit,
  // and nothing is ended before it runs out.
  EXPECT_EQ(f.waits, std::vector<std::chrono::milliseconds>{std::chrono::seconds(5)});
  // Still only the step from the first exit: the hang has started a wait but has not led to any
  // action.
  EXPECT_EQ(f.steps, std::vector<ProcessFailureStep>{ProcessFailureStep::kReloadView});
  // Stands for the carrier's timer running out. Only now are the rules asked about the hang, and
  // their second answer, a notice, becomes kOfferNewView.
  f.events.hang_limit_reached();
  // A frame's process ending adds no step and no question: the list below goes straight from the
  // hang's step to that of the browser exit.
  report(COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED);
  // With the browser process gone the whole environment is made anew, and the rules are not asked,
  // as the count of two shows.
  report(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  using S = ProcessFailureStep;
  EXPECT_EQ(f.steps, (std::vector<S>{S::kReloadView, S::kOfferNewView, S::kRecreateEnvironment}));
  EXPECT_EQ(asked, 2) << "the hang is answered once";
}

// A wait that was started is not called off when the page recovers. Its end still arrives and must
// then do nothing, so each part calls hang_limit_reached and looks at the steps.
TEST(ViewEventsProcessFailures, APageThatAnswersWithinItsLimitOrHasNoneIsNotEnded) {
  const auto hang = [](Fixture& f) {
    auto* args = new ProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    f.events.process_failed(args);
    args->Release();
  };
  // Counted across all three parts. Only the second hang of the first part may reach the rules,
  // which makes one at the end.
  int asked = 0;
  const auto answer = [&](ProcessEnd) {
    ++asked;
    return RecoveryAnswer::kReload;
  };
  {
    // Content loading for a navigation: the page answers again.
    Fixture f;
    f.spec.unresponsive_limit = std::chrono::seconds(3);
    f.spec.process_ended = answer;
    hang(f);
    ASSERT_EQ(f.waits.size(), 1u);
    // Navigation 7 starts and commits, and that is taken as a sign of life from the page.
    f.load(std::string(kService) + "/inbox", 7);
    f.events.hang_limit_reached();
    EXPECT_TRUE(f.steps.empty());
    // A later hang is waited for again, and ended when it runs out.
    hang(f);
    // The recovery also cleared the earlier wait, so this hang is not mistaken for a repeated
    // report of the first.
    EXPECT_EQ(f.waits.size(), 2u);
    f.events.hang_limit_reached();
    // The same reload answer leads to a different step than after an exit: a process that hangs is
    // still there, so the view is made anew instead of being reloaded.
    EXPECT_EQ(f.steps, std::vector<ProcessFailureStep>{ProcessFailureStep::kRecreateView});
  }
  {
    // A completed navigation answers as well.
    Fixture f;
    f.spec.unresponsive_limit = std::chrono::seconds(3);
    f.spec.process_ended = answer;
    hang(f);
    // No start with id 9 was raised in this fixture, so the completion counts as an answer without
    // being matched to a known navigation.
    auto* done = new NavigationCompleted(9, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 200, true);
    f.events.navigation_completed(done);
    done->Release();
    f.events.hang_limit_reached();
    EXPECT_TRUE(f.steps.empty());
  }
  {
    // Zero: the page is never ended, and nothing waits.
    Fixture f;
    // The limit is left at its default here, which is the zero meant above.
    f.spec.process_ended = answer;
    hang(f);
    // Called although no wait was started, to show that a limit that arrives anyway ends nothing.
    f.events.hang_limit_reached();
    EXPECT_TRUE(f.waits.empty());
    EXPECT_TRUE(f.steps.empty());
  }
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace quillora::shell::windows
