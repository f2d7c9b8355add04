// A window whose page is not the service's: whose a committed document is,
// how its place is named, the window's strip and title, and the way back.
#include "app/foreign_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/inbox_indicator.h"
#include "app/window_kinds.h"
#include "fake_shell.h"

namespace quillora {
namespace {

using testing::FakeShell;
using testing::FakeWindow;

// Written without a port, so the :443 rows below match it through the https default, while :8444
// is another origin. The fixture puts the same value in Settings, and the window tests spell their
// expected addresses from it.
const char* const kOrigin = "https://svc.example";
const char* const kAssets = "quillora://app";

TEST(PageOwner, OnlyTheServiceOriginIsTheServicesAndTheAssetOriginOurs) {
  struct Case {
    const char* committed;
    PageOwner owner;
  };
  const Case cases[] = {
      {"https://svc.example/admin", PageOwner::kService},
      {"https://svc.example:443/admin/conversations/7#m", PageOwner::kService},
      {"https://SVC.example/", PageOwner::kService},
      {"https://svc.example:8444/admin", PageOwner::kForeign},  // another port
      {"http://svc.example/admin", PageOwner::kForeign},        // another scheme
      {"https://app.svc.example/admin", PageOwner::kForeign},   // a subdomain
      {"https://svc.example.evil.example/", PageOwner::kForeign},
      {"https://evil.example/login", PageOwner::kForeign},
      {"quillora://app/index.html", PageOwner::kProgram},
      {"quillora://app/offline.html?u=x", PageOwner::kProgram},
      {"quillora://other/index.html", PageOwner::kForeign},
      {"about:blank", PageOwner::kForeign},
      {"data:text/html,<p>hola", PageOwner::kForeign},
      {"blob:https://svc.example/5e1", PageOwner::kForeign},  // no document of its origin
      {"", PageOwner::kForeign},
      {"no es una dirección", PageOwner::kForeign},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_owner(c.committed, kOrigin, kAssets), c.owner) << c.committed;
  }
}

// The port is named only when it differs from the default of that scheme: 443 stays after http,
// whose default is 80, and goes after https. Paths and queries are dropped, and a data: address is
// cut to its scheme, so the page's content never becomes part of the name. A blob: address is
// named by the host inside it, although page_owner treats it as foreign.
TEST(PagePlace, NamesTheHostInAsciiWithItsPort) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://evil.example/login?next=/admin", "evil.example"},
      {"https://svc.example:8444/admin", "svc.example:8444"},
      {"http://svc.example:443/", "svc.example:443"},
      {"https://svc.example:443/", "svc.example"},  // the scheme's own port is not named
      {"https://bücher.example/", "xn--bcher-kva.example"},
      {"http://127.0.0.1:18080/a", "127.0.0.1:18080"},
      {"http://[::1]/", "[::1]"},
      {"blob:https://evil.example/5e1", "evil.example"},
      {"about:blank", "about:blank"},
      {"data:text/html,<p>hola", "data:"},
  };
  for (const auto& [committed, place] : cases) {
    EXPECT_EQ(page_place(committed), place) << committed;
  }
  // The window tests below spell these two wordings out again, so a change of wording has to be
  // made there too.
  EXPECT_EQ(foreign_strip_text("evil.example"), "Página externa · evil.example");
  EXPECT_EQ(foreign_title("evil.example"), "evil.example · Quillora");
}

// Compared character by character, final line break included. The origin stands in the script as a
// quoted string and keeps its port, because location.origin also carries a port that is not the
// scheme's default. A page of the service keeps its opener; a page of another origin loses it.
TEST(OpenerGuard, ComparesThePageOriginWithTheServiceQuoted) {
  EXPECT_EQ(opener_guard_script("https://svc.example:8443"),
            "if (window.opener && location.origin !== \"https://svc.example:8443\") "
            "{ window.opener = null; }\n");
}

// Runs the real window builders against the fake shell. Nothing loads: a test plays the engine by
// calling the callbacks the builder left in the window's spec, document_committed and
// title_changed, and then reads the strip, title and navigations the fake recorded. The shell must
// stay declared above context, which is built from it.
struct ForeignPageTest : ::testing::Test {
  FakeShell shell;
  WindowContextPtr context = std::make_shared<WindowContext>(
      shell, Settings{kOrigin, "svc.example", kAssets, "/*page script*/"},
      make_url_policy("svc.example", "quillora"));

  std::shared_ptr<FakeWindow> open_main() {
    EXPECT_TRUE(build_main_window(context).ok());
    return shell.fake("main");
  }
  // The lookup goes through conversation_label, so the window is found only if open_conversation
  // labelled it by the same rule.
  std::shared_ptr<FakeWindow> open_conversation_window(std::uint64_t id) {
    EXPECT_TRUE(open_conversation(context, id, "Ana").ok());
    return shell.fake(conversation_label(id));
  }
  // ASSERT_TRUE needs a function returning void, and a failure leaves only press, not the calling
  // test. A missing strip is therefore reported here, and the caller goes on to its check of
  // navigations.
  static void press(FakeWindow& window) {
    ASSERT_TRUE(window.page_strip && window.page_strip->pressed);
    window.page_strip->pressed();
  }
};

TEST_F(ForeignPageTest, EveryWindowGuardsTheOpenerOfItsPopups) {
  auto main = open_main();
  auto conv = open_conversation_window(7);
  EXPECT_EQ(main->spec.opener_script, opener_guard_script(kOrigin));
  EXPECT_EQ(conv->spec.opener_script, opener_guard_script(kOrigin));
}

TEST_F(ForeignPageTest, MainSaysItShowsAForeignPageUntilTheServiceIsBack) {
  auto main = open_main();
  // Gets the main_title of the context that main was built from, so the inbox count and the
  // foreign page's name compete for one title.
  InboxIndicator inbox(shell, kOrigin, context->main_title);
  main->spec.document_committed("quillora://app/index.html");  // the start page is ours
  EXPECT_FALSE(main->page_strip);
  main->spec.document_committed("https://svc.example/admin");
  inbox.counted(3);
  EXPECT_EQ(main->title, "Quillora · 3 por atender");
  // A second address of the service, so that the button's target below tells the latest one from
  // the first: conversations/5, not /admin.
  main->spec.document_committed("https://svc.example/admin/conversations/5");

  main->spec.document_committed("https://evil.example/entrar");
  ASSERT_TRUE(main->page_strip);
  EXPECT_EQ(main->page_strip->text, "Página externa · evil.example");
  EXPECT_EQ(main->page_strip->button, "Volver al servicio");
  EXPECT_EQ(main->title, "evil.example · Quillora");
  EXPECT_FALSE(main->strip) << "the window's other strip is left alone";
  // The inbox keeps counting, without taking the title back.
  inbox.counted(4);
  EXPECT_EQ(main->title, "evil.example · Quillora");
  // Only the title is held back; the launcher badge follows the count at once.
  EXPECT_EQ(shell.badges.back(), 4u);
  // Another foreign page names its own place.
  main->spec.document_committed("https://svc.example:8444/admin");
  EXPECT_EQ(main->page_strip->text, "Página externa · svc.example:8444");
  EXPECT_EQ(main->title, "svc.example:8444 · Quillora");

  // The button leads to the last address of the service that main showed.
  press(*main);
  // The whole log is compared, so one press makes one navigation, and neither of the two foreign
  // addresses has replaced the remembered one.
  EXPECT_EQ(main->navigations,
            (std::vector<std::string>{"https://svc.example/admin/conversations/5"}));
  EXPECT_TRUE(main->page_strip) << "the strip stays until the service's page commits";
  // The fake's navigate only records the address, so the arrival has to be played by hand.
  main->spec.document_committed("https://svc.example/admin/conversations/5");
  EXPECT_FALSE(main->page_strip);
  // Shows 4, the count that came in during the foreign page, not the 3 that stood in the title
  // before it.
  EXPECT_EQ(main->title, "Quillora · 4 por atender");
}

TEST_F(ForeignPageTest, MainLeadsToAdminBeforeAnyPageOfTheService) {
  auto main = open_main();
  // A page of the program is not foreign, but it is no way back either: the press below leads to
  // /admin, not to index.html.
  main->spec.document_committed("quillora://app/index.html");
  main->spec.document_committed("http://svc.example/admin");  // the service's host, another scheme
  ASSERT_TRUE(main->page_strip);
  EXPECT_EQ(main->page_strip->text, "Página externa · svc.example");
  press(*main);
  EXPECT_EQ(main->navigations, (std::vector<std::string>{"https://svc.example/admin"}));
  // The program's own page (the error page) is no foreign page either.
  main->spec.document_committed("quillora://app/offline.html?u=x");
  EXPECT_FALSE(main->page_strip);
  EXPECT_EQ(main->title, "Quillora");
}

// While a foreign page shows, title_changed is ignored, so a page can't name the window after the
// person in the conversation. Titles from the page count again once the service's page has
// committed.
TEST_F(ForeignPageTest, AConversationWindowTakesNoTitleFromAForeignPage) {
  open_main();
  auto conv = open_conversation_window(7);
  conv->spec.document_committed("https://svc.example/admin/conversations/7");
  conv->spec.title_changed("Ana Pérez");
  conv->spec.document_committed("https://evil.example/");
  EXPECT_EQ(conv->title, "evil.example · Quillora");
  conv->spec.title_changed("Ana Pérez — inicia sesión");
  EXPECT_EQ(conv->title, "evil.example · Quillora");
  ASSERT_TRUE(conv->page_strip);
  EXPECT_EQ(conv->page_strip->text, "Página externa · evil.example");
  press(*conv);
  EXPECT_EQ(conv->navigations,
            (std::vector<std::string>{"https://svc.example/admin/conversations/7"}));

  conv->spec.document_committed("https://svc.example/admin/conversations/7");
  EXPECT_FALSE(conv->page_strip);
  // The earlier "Ana Pérez" is not restored. The window takes a neutral title until the page
  // reports its own again.
  EXPECT_EQ(conv->title, "Conversación · Quillora");
  conv->spec.title_changed("Ana Pérez");
  EXPECT_EQ(conv->title, "Ana Pérez");
}

// No page of the service has committed here, so the target can only come from the conversation's
// id: 9 gives /admin/conversations/9.
TEST_F(ForeignPageTest, AConversationWindowLeadsBackToItsConversationAtFirst) {
  open_main();
  auto conv = open_conversation_window(9);
  conv->spec.document_committed("about:blank");
  ASSERT_TRUE(conv->page_strip);
  EXPECT_EQ(conv->page_strip->text, "Página externa · about:blank");
  press(*conv);
  EXPECT_EQ(conv->navigations,
            (std::vector<std::string>{"https://svc.example/admin/conversations/9"}));
}

TEST_F(ForeignPageTest, TheButtonOfAClosedWindowDoesNothing) {
  auto main = open_main();
  main->spec.document_committed("https://evil.example/");
  ASSERT_TRUE(main->page_strip);
  // Copied first so that it can run after the close, like a click still on its way. The fake
  // object outlives close(), which only clears open; from then on find_window skips it and
  // navigate records nothing.
  auto pressed = main->page_strip->pressed;
  main->close();
  pressed();
  EXPECT_TRUE(main->navigations.empty());
}

}  // namespace
}  // namespace quillora
