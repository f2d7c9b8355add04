#include "app/navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"

namespace quillora {
namespace {

using testing::FakeShell;

constexpr const char* kServiceHost = "app.example.com";

TEST(NavigationHook, WebPagesStayInPlaceWhileWhatsAppAndOtherSchemesGoToTheSystem) {
  struct Case {
    std::string address;
    bool proceed;
    std::optional<std::string> handed_out;  // what the external opener receives
  };
  const std::vector<Case> cases = {
      {"https://wa.me/5215512345678", false, "https://wa.me/5215512345678"},
      {"http://wa.me/5215512345678?text=hola", false, "http://wa.me/5215512345678?text=hola"},
      {"https://web.whatsapp.com/send?phone=1", false, "https://web.whatsapp.com/send?phone=1"},
      {"HTTPS://WA.ME/1", false, "https://wa.me/1"},  // the URL's full text, as parsed
      {"mailto:someone@example.com", false, "mailto:someone@example.com"},
      {"tel:+5215512345678", false, "tel:+5215512345678"},
      {"whatsapp://send?phone=1", false, "whatsapp://send?phone=1"},
      {"file:///etc/passwd", false, "file:///etc/passwd"},
      {"javascript:void(0)", true, std::nullopt},
      {"data:text/html,hi", true, std::nullopt},
      {"blob:https://app.example.com/0b1c", true, std::nullopt},
      {"about:blank", true, std::nullopt},
      {"quillora://app/index.html", true, std::nullopt},
      {"https://app.example.com/admin", true, std::nullopt},  // the start page's move
      {"https://app.example.com/admin/conversations/12", true, std::nullopt},
      {"https://unlisted.example.org/", true, std::nullopt},
      {"https://www.paypal.com/checkout", true, std::nullopt},
      // Nothing can be said of where an unparsable address leads: cancelled, not handed out.
      {"https://exa mple.com/", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    const auto hook = make_navigation_hook(shell, make_url_policy(kServiceHost, "quillora"));
    EXPECT_EQ(hook(c.address), c.proceed) << c.address;
    std::vector<std::string> want;
    if (c.handed_out) want.push_back(*c.handed_out);
    EXPECT_EQ(shell.opened_externally, want) << c.address;
    EXPECT_TRUE(shell.posted.empty()) << c.address;
  }
}

TEST(NavigationHook, AFailedHandOverStillCancels) {
  FakeShell shell;
  shell.fail_open_external = true;
  const auto hook = make_navigation_hook(shell, make_url_policy(kServiceHost, "quillora"));
  EXPECT_FALSE(hook("mailto:a@b.c"));
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"mailto:a@b.c"});
}

TEST(NewWindowHook, ConversationsPopUpsOrTheSystem) {
  struct Case {
    std::string address;
    bool allow;
    std::optional<std::string> handed_out;
    std::optional<std::uint64_t> opened;  // the conversation opened by the posted task
  };
  const std::vector<Case> cases = {
      {"https://app.example.com/admin/conversations/12", false, {}, 12},
      {"http://app.example.com/admin/conversations/12", false, {}, 12},
      {"https://app.example.com:8443/admin/conversations/12", false, {}, 12},
      {"https://app.example.com/admin/conversations/12?x=1#m", false, {}, 12},
      {"https://APP.EXAMPLE.COM/admin/conversations/007", false, {}, 7},
      {"https://app.example.com/admin/conversations/+7", false, {}, 7},
      // Not conversation addresses; the service host is the first pop-up domain.
      {"https://app.example.com/admin/conversations/12/", true, {}, {}},
      {"https://app.example.com/admin/conversations/0", true, {}, {}},
      {"https://app.example.com/admin/conversations/-7", true, {}, {}},
      {"https://app.example.com/admin/conversations/7a", true, {}, {}},
      {"https://app.example.com/admin/conversations/18446744073709551616", true, {}, {}},
      {"https://app.example.com/Admin/conversations/7", true, {}, {}},
      {"https://sub.app.example.com/admin/conversations/7", true, {}, {}},
      {"https://app.example.com/admin", true, {}, {}},
      // The outside parties and their subdomains.
      {"https://www.facebook.com/dialog/oauth", true, {}, {}},
      {"https://auth.meta.com/", true, {}, {}},
      {"https://checkout.stripe.com/pay/x", true, {}, {}},
      {"https://www.mercadopago.com/checkout", true, {}, {}},
      {"https://www.mercadopago.com.mx/checkout", true, {}, {}},
      {"https://www.mercadolibre.com/", true, {}, {}},
      {"https://www.paypal.com/checkoutnow", true, {}, {}},
      {"https://paypal.com/", true, {}, {}},
      {"https://notpaypal.com/", false, "https://notpaypal.com/", {}},
      {"https://unlisted.example.org/page", false, "https://unlisted.example.org/page", {}},
      // WhatsApp goes out before the pop-up list is consulted.
      {"https://wa.me/5215512345678", false, "https://wa.me/5215512345678", {}},
      {"https://api.whatsapp.com/send", false, "https://api.whatsapp.com/send", {}},
      {"mailto:someone@example.com", false, "mailto:someone@example.com", {}},
      // Hostless addresses match no domain and go to the system.
      {"about:blank", false, "about:blank", {}},
      {"data:text/html,hi", false, "data:text/html,hi", {}},
      {"blob:https://app.example.com/0b1c", false, "blob:https://app.example.com/0b1c", {}},
      {"quillora://app/index.html", false, "quillora://app/index.html", {}},
      // Unparsable: denied, nothing opens anywhere.
      {"https://exa mple.com/", false, {}, {}},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    std::vector<std::uint64_t> opened;
    const auto hook = make_new_window_hook(shell, make_url_policy(kServiceHost, "quillora"),
                                           [&](std::uint64_t id) { opened.push_back(id); });
    EXPECT_EQ(hook(c.address), c.allow) << c.address;
    EXPECT_TRUE(opened.empty()) << "opened inside the hook call: " << c.address;
    shell.run_posted();
    std::vector<std::string> want_out;
    if (c.handed_out) want_out.push_back(*c.handed_out);
    std::vector<std::uint64_t> want_opened;
    if (c.opened) want_opened.push_back(*c.opened);
    EXPECT_EQ(shell.opened_externally, want_out) << c.address;
    EXPECT_EQ(opened, want_opened) << c.address;
  }
}

TEST(NewWindowHook, FailuresAreDroppedAndTheAnswerIsStillDeny) {
  FakeShell shell;
  shell.fail_post = true;
  shell.fail_open_external = true;
  int opened = 0;
  const auto hook = make_new_window_hook(shell, make_url_policy(kServiceHost, "quillora"),
                                         [&](std::uint64_t) { ++opened; });
  EXPECT_FALSE(hook("https://app.example.com/admin/conversations/3"));
  EXPECT_FALSE(hook("https://unlisted.example.org/"));
  shell.run_posted();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"https://unlisted.example.org/"});
}

}  // namespace
}  // namespace quillora
