#include "app/navigation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_shell.h"

namespace quillora {
namespace {

using shell::NavigationAnswer;
using testing::FakeShell;

constexpr const char* kServiceHost = "app.example.com";

// A clock the test moves by hand.
struct ManualClock {
  std::shared_ptr<std::chrono::steady_clock::time_point> t =
      std::make_shared<std::chrono::steady_clock::time_point>();
  MonotonicClock clock() const {
    return [t = t] { return *t; };
  }
  void advance(std::chrono::milliseconds d) const { *t += d; }
};

std::shared_ptr<HandOverGate> gate_at(const ManualClock& clock) {
  return std::make_shared<HandOverGate>(clock.clock());
}

TEST(NavigationHook, WebPagesStayWhileWhatsAppAndMessagingSchemesGoOutAndDangerousOnesNowhere) {
  struct Case {
    std::string address;
    NavigationAnswer answer;
  };
  const std::vector<Case> cases = {
      {"https://wa.me/5215512345678", NavigationAnswer::kOutside},
      {"http://wa.me/5215512345678?text=hola", NavigationAnswer::kOutside},
      {"https://web.whatsapp.com/send?phone=1", NavigationAnswer::kOutside},
      {"HTTPS://WA.ME/1", NavigationAnswer::kOutside},
      {"https://wa.me./1", NavigationAnswer::kOutside},  // one trailing dot: the same host
      {"https://api.whatsapp.com./send", NavigationAnswer::kOutside},
      {"mailto:someone@example.com", NavigationAnswer::kOutside},
      {"tel:+5215512345678", NavigationAnswer::kOutside},
      {"sms:+5215512345678", NavigationAnswer::kOutside},
      {"whatsapp://send?phone=1", NavigationAnswer::kOutside},
      // Schemes that never reach the system's handlers.
      {"file:///etc/passwd", NavigationAnswer::kCancel},
      {"smb://host/share", NavigationAnswer::kCancel},
      {"search-ms:query=x", NavigationAnswer::kCancel},
      {"ms-settings:privacy", NavigationAnswer::kCancel},
      {"ms-msdt:/id", NavigationAnswer::kCancel},
      {"ftp://example.com/x", NavigationAnswer::kCancel},
      {"unknown-scheme:x", NavigationAnswer::kCancel},
      // In place, as before.
      {"javascript:void(0)", NavigationAnswer::kProceed},
      {"data:text/html,hi", NavigationAnswer::kProceed},
      {"blob:https://app.example.com/0b1c", NavigationAnswer::kProceed},
      {"about:blank", NavigationAnswer::kProceed},
      {"quillora://app/index.html", NavigationAnswer::kProceed},
      {"https://app.example.com/admin", NavigationAnswer::kProceed},
      {"https://app.example.com/admin/conversations/12", NavigationAnswer::kProceed},
      {"https://unlisted.example.org/", NavigationAnswer::kProceed},
      {"https://www.paypal.com/checkout", NavigationAnswer::kProceed},
      {"https://wa.me.evil.example/", NavigationAnswer::kProceed},
      // Nothing can be said of where an unparsable address leads.
      {"https://exa mple.com/", NavigationAnswer::kCancel},
      {"", NavigationAnswer::kCancel},
  };
  const auto hook = make_navigation_hook(make_url_policy(kServiceHost, "quillora"));
  for (const auto& c : cases) EXPECT_EQ(hook(c.address), c.answer) << c.address;
}

TEST(HandOver, GivesTheParsedAddressToTheSystemOnlyForSchemesThatMayGoOut) {
  struct Case {
    std::string address;
    std::optional<std::string> handed_out;
  };
  const std::vector<Case> cases = {
      {"HTTPS://WA.ME/1", "https://wa.me/1"},
      {"mailto:rrhh@example.com", "mailto:rrhh@example.com"},
      {"tel:+5491100000000", "tel:+5491100000000"},
      // Checked again: never an address the navigation hook would not send out.
      {"smb://host/share", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"https://app.example.com/admin", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    ManualClock clock;
    make_hand_over(shell, make_url_policy(kServiceHost, "quillora"), gate_at(clock))(c.address,
                                                                                     true);
    std::vector<std::string> want;
    if (c.handed_out) want.push_back(*c.handed_out);
    EXPECT_EQ(shell.opened_externally, want) << c.address;
  }
}

TEST(HandOverGate, UnaskedHandOversComeAtMostOncePerPauseWhileGesturesAlwaysPass) {
  ManualClock clock;
  HandOverGate gate(clock.clock());
  EXPECT_TRUE(gate.pass(false));
  EXPECT_FALSE(gate.pass(false));
  EXPECT_TRUE(gate.pass(true));  // the user's own click is never held back
  clock.advance(kUnaskedHandOverPause - std::chrono::milliseconds(1));
  EXPECT_FALSE(gate.pass(false));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(gate.pass(false));
  EXPECT_FALSE(gate.pass(false));
}

TEST(HandOver, AScriptLoopReachesTheSystemOncePerPauseAndAFailureIsDropped) {
  FakeShell shell;
  shell.fail_open_external = true;
  ManualClock clock;
  const auto hand_over = make_hand_over(shell, make_url_policy(kServiceHost, "quillora"),
                                        gate_at(clock));
  for (int i = 0; i < 5; ++i) hand_over("https://wa.me/1", false);
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"https://wa.me/1"});
  hand_over("mailto:a@b.c", true);
  EXPECT_EQ(shell.opened_externally.size(), 2u);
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
      {"https://app.example.com./admin/conversations/7", false, {}, 7},
      // Not conversation addresses; the service host is the first pop-up domain.
      {"https://app.example.com/admin/conversations/12/", true, {}, {}},
      {"https://app.example.com/admin/conversations/0", true, {}, {}},
      {"https://app.example.com/admin/conversations/-7", true, {}, {}},
      {"https://app.example.com/admin/conversations/7a", true, {}, {}},
      {"https://app.example.com/admin/conversations/18446744073709551616", true, {}, {}},
      {"https://app.example.com/Admin/conversations/7", true, {}, {}},
      {"https://sub.app.example.com/admin/conversations/7", true, {}, {}},
      {"https://app.example.com/admin", true, {}, {}},
      {"https://app.example.com./admin", true, {}, {}},
      // The outside parties and their subdomains.
      {"https://www.facebook.com/dialog/oauth", true, {}, {}},
      {"https://auth.meta.com/", true, {}, {}},
      {"https://checkout.stripe.com/pay/x", true, {}, {}},
      {"https://www.mercadopago.com/checkout", true, {}, {}},
      {"https://www.mercadopago.com.mx/checkout", true, {}, {}},
      {"https://www.mercadolibre.com/", true, {}, {}},
      {"https://www.paypal.com/checkoutnow", true, {}, {}},
      {"https://www.paypal.com./checkoutnow", true, {}, {}},
      {"https://paypal.com/", true, {}, {}},
      {"https://notpaypal.com/", false, "https://notpaypal.com/", {}},
      {"https://unlisted.example.org/page", false, "https://unlisted.example.org/page", {}},
      // WhatsApp goes out before the pop-up list is consulted.
      {"https://wa.me/5215512345678", false, "https://wa.me/5215512345678", {}},
      {"https://api.whatsapp.com/send", false, "https://api.whatsapp.com/send", {}},
      {"mailto:someone@example.com", false, "mailto:someone@example.com", {}},
      {"sms:+5215512345678", false, "sms:+5215512345678", {}},
      // A script's empty window goes to the system as before.
      {"about:blank", false, "about:blank", {}},
      // Nothing else leaves the program.
      {"about:srcdoc", false, {}, {}},
      {"data:text/html,hi", false, {}, {}},
      {"blob:https://app.example.com/0b1c", false, {}, {}},
      {"quillora://app/index.html", false, {}, {}},
      {"smb://host/share", false, {}, {}},
      {"search-ms:query=x", false, {}, {}},
      {"file:///C:/Windows/System32/calc.exe", false, {}, {}},
      {"javascript:alert(1)", false, {}, {}},
      // Unparsable: denied, nothing opens anywhere.
      {"https://exa mple.com/", false, {}, {}},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    ManualClock clock;
    std::vector<std::uint64_t> opened;
    const auto hook = make_new_window_hook(shell, make_url_policy(kServiceHost, "quillora"),
                                           [&](std::uint64_t id) { opened.push_back(id); },
                                           gate_at(clock));
    EXPECT_EQ(hook(c.address, true), c.allow) << c.address;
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

TEST(NewWindowHook, SharesTheWindowsGateWithItsNavigations) {
  FakeShell shell;
  ManualClock clock;
  const auto gate = gate_at(clock);
  const auto policy = make_url_policy(kServiceHost, "quillora");
  const auto hand_over = make_hand_over(shell, policy, gate);
  const auto hook = make_new_window_hook(shell, policy, [](std::uint64_t) {}, gate);
  hand_over("https://wa.me/1", false);
  EXPECT_FALSE(hook("https://unlisted.example.org/", false));  // too soon, no gesture
  EXPECT_FALSE(hook("https://unlisted.example.org/", true));
  EXPECT_EQ(shell.opened_externally,
            (std::vector<std::string>{"https://wa.me/1", "https://unlisted.example.org/"}));
}

TEST(NewWindowHook, FailuresAreDroppedAndTheAnswerIsStillDeny) {
  FakeShell shell;
  shell.fail_post = true;
  shell.fail_open_external = true;
  ManualClock clock;
  int opened = 0;
  const auto hook = make_new_window_hook(shell, make_url_policy(kServiceHost, "quillora"),
                                         [&](std::uint64_t) { ++opened; }, gate_at(clock));
  EXPECT_FALSE(hook("https://app.example.com/admin/conversations/3", true));
  EXPECT_FALSE(hook("https://unlisted.example.org/", true));
  shell.run_posted();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"https://unlisted.example.org/"});
}

}  // namespace
}  // namespace quillora
