/*
 * Checks where a web view's navigations, new windows and responses may go: they stay in the view,
 * are cancelled, open a window, are downloaded, or are handed to the system. A URL policy
 * classifies the address, and the hooks built from it return an answer or act through the shell,
 * which here is a fake that records what it was asked to open. Hand-overs also pass through a
 * TopDocument, shared by the hooks of one view, which limits how often a page can send the user
 * out. Its state depends on order: a commit renews or removes the document's own allowance, and
 * reported input gives a new gesture to spend.
 */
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

// The policy is built from a bare host, while TopDocument compares a whole origin, scheme and port
// included. Both constants must name the same host, or the cases that combine the two would test
// unrelated services.
constexpr const char* kServiceOrigin = "https://app.example.com";

// A view's top-level document, committed at `address` (nothing committed when empty).
std::shared_ptr<TopDocument> document_at(const std::string& address = "") {
  // Shared ownership lets a test hand one document to several hooks and still commit pages or
  // report input on it afterwards. With nothing committed there is no unasked allowance, so a
  // hand-over passes by gesture alone.
  auto document = std::make_shared<TopDocument>(kServiceOrigin);
  if (!address.empty()) document->committed(address);
  return document;
}

// The answer is all that is checked here: kOutside says that the address belongs to the system,
// and the hand-over itself is a separate function with its own tests below.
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
  // The new-window rule can be null because no request here sets a click flag; the next test shows
  // that the rule is asked just for link clicks with Ctrl, Shift or the middle button.
  const auto hook = make_navigation_hook(make_url_policy(kServiceHost, "quillora"), nullptr);
  for (const auto& c : cases) EXPECT_EQ(hook({.url = c.address}), c.answer) << c.address;
}

// How the user started a navigation changes the answer: a click that asks
// for a new window opens one where the new-window rule allows it, and a
// clicked web address that goes outside is handed over at once.
TEST(NavigationHook, ClicksAskForNewWindowsAndClickedWebLinksGoOutAtOnce) {
  struct Case {
    std::string what;
    shell::NavigationRequest request;
    NavigationAnswer answer;
  };
  // The stub below refuses this address, although a plain click on it proceeds. That makes it the
  // example of a modified click that is cancelled rather than falling back to loading in place.
  const std::string page = "https://app.example.com/admin";
  const std::string popup = "https://pop.example.com/x";  // the stub allows only this one
  const std::string wa = "https://wa.me/1";
  const std::vector<Case> cases = {
      {"a plain click",
       {.url = page, .user_gesture = true, .link_click = true},
       NavigationAnswer::kProceed},
      {"Ctrl",
       {.url = popup, .user_gesture = true, .link_click = true, .ctrl = true},
       NavigationAnswer::kNewWindow},
      {"Shift",
       {.url = popup, .user_gesture = true, .link_click = true, .shift = true},
       NavigationAnswer::kNewWindow},
      {"middle button",
       {.url = popup, .user_gesture = true, .link_click = true, .middle_button = true},
       NavigationAnswer::kNewWindow},
      {"Ctrl, refused: the page stays",
       {.url = page, .user_gesture = true, .link_click = true, .ctrl = true},
       NavigationAnswer::kCancel},
      {"Ctrl without a link click",
       {.url = page, .user_gesture = true, .ctrl = true},
       NavigationAnswer::kProceed},
      {"a clicked web link outside",
       {.url = wa, .user_gesture = true, .link_click = true},
       NavigationAnswer::kHandOverNow},
      {"a key on a web link outside",
       {.url = wa, .user_gesture = true},
       NavigationAnswer::kHandOverNow},
      {"a web link outside, no gesture", {.url = wa}, NavigationAnswer::kOutside},
      {"a clicked mailto: waits for its frame",
       {.url = "mailto:a@b.c", .user_gesture = true, .link_click = true},
       NavigationAnswer::kOutside},
      {"a clicked file: stays cancelled",
       {.url = "file:///etc/passwd", .user_gesture = true, .link_click = true},
       NavigationAnswer::kCancel},
  };
  // Records each question put to the new-window rule, so the test can tell a refusal by the rule
  // from a request that never reached it.
  std::vector<std::pair<std::string, bool>> asked;
  const auto hook = make_navigation_hook(make_url_policy(kServiceHost, "quillora"),
                                         [&](std::string_view url, bool user_gesture) {
                                           asked.emplace_back(url, user_gesture);
                                           return url == popup;
                                         });
  for (const auto& c : cases) {
    // One hook serves all the cases, so the record is emptied first; otherwise the size checked
    // below would add up questions from earlier cases.
    asked.clear();
    EXPECT_EQ(hook(c.request), c.answer) << c.what;
    // A modifier alone is not enough. "Ctrl without a link click" gives false here, so the rule
    // must not be asked and the page proceeds; "Ctrl, refused" gives true, the rule is asked once
    // and its refusal becomes kCancel.
    const bool new_window =
        c.request.link_click && (c.request.ctrl || c.request.shift || c.request.middle_button);
    EXPECT_EQ(asked.size(), new_window ? 1u : 0u) << c.what;
  }
}

TEST(ResponseRule, WhatTheViewCannotShowIsDownloaded) {
  // The second argument says whether the view can show the response: true loads it, false turns it
  // into a download.
  EXPECT_EQ(answer_response("https://app.example.com/admin", true), shell::ResponseAnswer::kLoad);
  EXPECT_EQ(answer_response("https://app.example.com/cv.zip", false),
            shell::ResponseAnswer::kDownload);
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
    // Each case gets a new document and passes a user gesture, so the limit on hand-overs cannot
    // be what stops an address. An empty result therefore comes from the check of the address.
    make_hand_over(shell, make_url_policy(kServiceHost, "quillora"), document_at())(c.address,
                                                                                    true);
    std::vector<std::string> want;
    if (c.handed_out) want.push_back(*c.handed_out);
    EXPECT_EQ(shell.opened_externally, want) << c.address;
  }
}

TEST(TopDocument, UnaskedHandOversOnlyOncePerServiceDocumentWhileGesturesAlwaysPass) {
  struct Step {
    // Without a value the current document stays, and with it whatever allowance it has left.
    std::optional<std::string> commit;  // a new document commits first
    bool user_gesture;
    bool passes;
  };
  struct Case {
    std::string what;
    std::vector<Step> steps;
  };
  const std::string service = "https://app.example.com/admin";
  // In the case with two service documents, the first commit lets one unasked hand-over pass and
  // the next is refused; the second commit, even at the same address, allows one more. In "a
  // gesture spends nothing" the gesture passes first and the unasked one still passes after it, so
  // the two allowances are counted apart.
  const std::vector<Case> cases = {
      {"nothing committed yet", {{{}, false, false}, {{}, true, true}}},
      {"the service's document: once, then only gestures",
       {{service, false, true}, {{}, false, false}, {{}, false, false}, {{}, true, true}}},
      {"each new document of the service has its own one",
       {{service, false, true}, {{}, false, false}, {service, false, true}, {{}, false, false}}},
      {"a gesture spends nothing", {{service, true, true}, {{}, false, true}}},
      {"another port", {{"https://app.example.com:8443/admin", false, false}}},
      {"another scheme", {{"http://app.example.com/admin", false, false}}},
      {"a subdomain", {{"https://evil.app.example.com/", false, false}}},
      {"a look-alike host", {{"https://app.example.com.evil.example/", false, false}}},
      {"the local start page", {{"quillora://app/index.html", false, false}}},
      {"a foreign page after the service's",
       {{service, false, true}, {"https://evil.example/", false, false}, {{}, true, true}}},
      {"an unparsable address", {{"https://exa mple.com/", false, false}}},
  };
  for (const auto& c : cases) {
    TopDocument document(kServiceOrigin);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& step = c.steps[i];
      // The commit has to come before the question, since it decides whether the document belongs
      // to the service and so whether an unasked hand-over can pass.
      if (step.commit) document.committed(*step.commit);
      EXPECT_EQ(document.pass_hand_over(step.user_gesture), step.passes)
          << c.what << ", step " << i;
    }
  }
}

TEST(TopDocument, IsTheServicesOnlyForTheServiceOriginExactly) {
  struct Case {
    std::string service_origin;
    std::string address;
    bool is_service;
  };
  const std::vector<Case> cases = {
      {"https://app.example.com", "https://app.example.com/admin?x=1#y", true},
      {"https://app.example.com", "https://app.example.com:443/", true},
      {"https://app.example.com", "https://user:pw@app.example.com/", true},
      {"https://app.example.com", "https://APP.example.com/", true},
      {"https://app.example.com", "https://app.example.com:8443/", false},
      {"https://localhost:8443", "https://localhost:8443/admin", true},
      {"https://localhost:8443", "https://localhost:8444/", false},
      {"https://localhost:8443", "https://127.0.0.1:8443/", false},
      {"https://app.example.com", "about:blank", false},
      {"https://app.example.com", "", false},
  };
  for (const auto& c : cases) {
    TopDocument document(c.service_origin);
    // A document starts as not the service's, so a page cannot use the service's allowance before
    // its first commit.
    EXPECT_FALSE(document.is_service());
    document.committed(c.address);
    EXPECT_EQ(document.is_service(), c.is_service) << c.service_origin << " " << c.address;
  }
}

TEST(HandOver, AScriptLoopReachesTheSystemOncePerServiceDocumentAndAFailureIsDropped) {
  FakeShell shell;
  // The fake still records an address whose opening fails, so the list counts attempts rather than
  // successes.
  shell.fail_open_external = true;
  const auto document = document_at("https://app.example.com/admin");
  const auto hand_over = make_hand_over(shell, make_url_policy(kServiceHost, "quillora"), document);
  // The five calls leave one entry: the first spends the document's allowance, and its failure
  // does not give it back. Otherwise a script could keep retrying against a system that refuses.
  for (int i = 0; i < 5; ++i) hand_over("mailto:a@b.c", false);
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"mailto:a@b.c"});
  hand_over("https://wa.me/1", true);  // the user's own click still goes
  EXPECT_EQ(shell.opened_externally.size(), 2u);
  // The foreign page brings no allowance of its own, so the five unasked calls after it add
  // nothing and the count stays at 2.
  document->committed("https://evil.example/");
  for (int i = 0; i < 5; ++i) hand_over("mailto:a@b.c", false);
  EXPECT_EQ(shell.opened_externally.size(), 2u);
  // The gesture spent on wa.me was the last one given; this reported press supplies the one that
  // the next call uses.
  document->user_input();  // a new click
  hand_over("mailto:a@b.c", true);
  EXPECT_EQ(shell.opened_externally.size(), 3u);
}

TEST(TopDocument, OneClickOrKeyGivesAtMostOneHandOver) {
  struct Step {
    bool input;                  // the user presses a button or key first
    // Added to the test's clock after the input and before the question, so a step can place a
    // hand-over some time after the press.
    std::chrono::seconds later;  // then this much time passes
    bool user_gesture;
    bool passes;
  };
  struct Case {
    std::string what;
    std::vector<Step> steps;
  };
  using std::chrono::seconds;
  const seconds no{0};
  // In the third case the unasked hand-over uses the document's allowance, so the click is still
  // unspent and the next step passes. In the last case no press is reported, and time decides: a
  // gesture passes at 0, is refused one second before kGestureHandOverSpan has gone by, and passes
  // when exactly that span has elapsed. The refused attempt in between does not restart the wait.
  const std::vector<Case> cases = {
      {"several addresses on one click: the first only",
       {{true, no, true, true}, {false, no, true, false}, {false, seconds(3), true, false}}},
      {"each new click gives its own",
       {{true, no, true, true}, {true, no, true, true}, {false, no, true, false}}},
      {"a click that gave none leaves its gesture",
       {{true, no, false, true}, {false, no, true, true}}},
      {"without any input reported: again once the gesture cannot be the same",
       {{false, no, true, true},
        {false, kGestureHandOverSpan - seconds(1), true, false},
        {false, seconds(1), true, true}}},
  };
  for (const auto& c : cases) {
    // The document reads this variable through the lambda's reference, so advancing it moves the
    // document's time without sleeping. It is declared before the document because it must outlive
    // it.
    auto now = std::chrono::steady_clock::time_point();
    TopDocument document(kServiceOrigin, [&now] { return now; });
    document.committed("https://app.example.com/admin");
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& step = c.steps[i];
      if (step.input) document.user_input();
      now += step.later;
      EXPECT_EQ(document.pass_hand_over(step.user_gesture), step.passes)
          << c.what << ", step " << i;
    }
  }
}

// One click on a page that tries several ways out: the first address goes,
// whichever hook it comes through.
TEST(HandOver, OneClickHandsOutOneAddressThroughEitherHook) {
  FakeShell shell;
  // A foreign page has no unasked allowance, which leaves the user's gesture as the sole way out
  // in this test.
  const auto document = document_at("https://evil.example/");
  const auto policy = make_url_policy(kServiceHost, "quillora");
  const auto hand_over = make_hand_over(shell, policy, document);
  const auto new_window = make_new_window_hook(
      shell, policy, [](std::uint64_t) {}, document);
  document->user_input();
  hand_over("mailto:a@b.c", true);
  hand_over("mailto:other@b.c", true);
  // The answer is false whether or not the address was handed over, so it proves nothing about the
  // limit by itself. The list checked below does: it holds the first mailto address and neither
  // wa.me nor tel.
  EXPECT_FALSE(new_window("https://wa.me/1", true));
  hand_over("tel:+1", true);
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"mailto:a@b.c"});
  // A second press renews the gesture, and this time the new-window hook spends it, so the limit
  // belongs to the shared document and not to either hook.
  document->user_input();
  EXPECT_FALSE(new_window("https://wa.me/1", true));
  EXPECT_EQ(shell.opened_externally.back(), "https://wa.me/1");
}

// Recipients, subject, body, cc and bcc go to the mail program; nothing that
// would attach a file or add a header the user does not see.
TEST(MailAddress, KeepsOnlyRecipientsSubjectBodyCcAndBcc) {
  struct Case {
    std::string address;
    // The kept fields are written anew, in their original order, with lower-case names and
    // percent-encoded values.
    std::string handed_out;
  };
  // With "?subject&body=&&=x", a subject without "=" is dropped, a body with an empty value is
  // kept, and the empty pieces vanish, leaving "?body=". A "+" in a value means a plus sign, not a
  // space, so "a+b" becomes "a%2Bb". When no field is left, the "?" goes too.
  const std::vector<Case> cases = {
      {"mailto:rrhh@example.com", "mailto:rrhh@example.com"},
      {"mailto:a@x.es,b@x.es?subject=Hola&body=Gracias",
       "mailto:a@x.es,b@x.es?subject=Hola&body=Gracias"},
      {"mailto:a@x.es?attach=/etc/passwd", "mailto:a@x.es"},
      {"mailto:a@x.es?subject=Hi&attachment=~/.ssh/id_rsa&Attach=x&body=b",
       "mailto:a@x.es?subject=Hi&body=b"},
      {"mailto:a@x.es?To=boss@x.es&X-Mailer=y&in-reply-to=z&cc=c@x.es&BCC=d@x.es",
       "mailto:a@x.es?cc=c%40x.es&bcc=d%40x.es"},
      // Encoded names count as their decoded selves.
      {"mailto:a@x.es?%61ttach=/etc/passwd&%73ubject=s", "mailto:a@x.es?subject=s"},
      // Values stay what they said: "&", "=", "+", "#" and spaces inside
      // them remain text of that field.
      {"mailto:a@x.es?subject=1%2B1%3D2%20%26%20m%C3%A1s&body=a+b",
       "mailto:a@x.es?subject=1%2B1%3D2%20%26%20m%C3%A1s&body=a%2Bb"},
      {"mailto:a@x.es?body=l%C3%ADnea%0D%0Aotra%23x",
       "mailto:a@x.es?body=l%C3%ADnea%0D%0Aotra%23x"},
      {"mailto:a@x.es?subject=caf\u00E9 ok", "mailto:a@x.es?subject=caf%C3%A9%20ok"},
      {"mailto:a@x.es?subject=s#attach=x", "mailto:a@x.es?subject=s"},
      {"mailto:a@x.es?subject&body=&&=x", "mailto:a@x.es?body="},
      {"mailto:?attach=x", "mailto:"},
      {"mailto://a@x.es?attach=x&cc=b", "mailto://a@x.es?cc=b"},
      {"MAILTO:a@x.es?body=%FF", "mailto:a@x.es?body=%FF"},
  };
  const auto policy = make_url_policy(kServiceHost, "quillora");
  for (const auto& c : cases) {
    FakeShell shell;
    make_hand_over(shell, policy, document_at())(c.address, true);
    EXPECT_EQ(shell.opened_externally, std::vector<std::string>{c.handed_out}) << c.address;
  }
}

TEST(NewWindowHook, ConversationsPopUpsOrTheSystem) {
  struct Case {
    std::string address;
    // What the hook returns: true lets the view open a pop-up. It is false for a conversation or a
    // hand-over as well, because the hook deals with those itself and a pop-up would come on top.
    bool allow;
    std::optional<std::string> handed_out;
    std::optional<std::uint64_t> opened;  // the conversation opened by the posted task
  };
  // Each case has at most one outcome: a pop-up, a hand-over or a conversation. An id must be a
  // positive number that fits 64 bits: "007" and "+7" both read as 7, while 0, -7 and
  // 18446744073709551616, which is 2 to the 64th, are not ids. Those addresses fall through to the
  // pop-up list, where the service host is allowed.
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
    std::vector<std::uint64_t> opened;
    const auto hook = make_new_window_hook(
        shell, make_url_policy(kServiceHost, "quillora"),
        [&](std::uint64_t id) { opened.push_back(id); }, document_at());
    EXPECT_EQ(hook(c.address, true), c.allow) << c.address;
    // Opening a conversation has to wait for a posted task, so nothing may have opened while the
    // hook was still answering the view. The queue is run just below, and the id is expected after
    // that.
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

TEST(NewWindowHook, SharesTheViewsDocumentWithItsNavigations) {
  FakeShell shell;
  // The service's document grants one unasked hand-over, which the navigation side takes first.
  const auto document = document_at("https://app.example.com/admin");
  const auto policy = make_url_policy(kServiceHost, "quillora");
  const auto hand_over = make_hand_over(shell, policy, document);
  const auto hook = make_new_window_hook(
      shell, policy, [](std::uint64_t) {}, document);
  hand_over("https://wa.me/1", false);
  EXPECT_FALSE(hook("https://unlisted.example.org/", false));  // the document's one is spent
  // The same address is refused without a gesture and goes out with one. Both calls return false,
  // so the list below, with the address in it once, is what tells them apart.
  EXPECT_FALSE(hook("https://unlisted.example.org/", true));
  EXPECT_EQ(shell.opened_externally,
            (std::vector<std::string>{"https://wa.me/1", "https://unlisted.example.org/"}));
}

TEST(NewWindowHook, FailuresAreDroppedAndTheAnswerIsStillDeny) {
  FakeShell shell;
  // With posting failing, the task that would open conversation 3 is not queued, so running the
  // queue later leaves `opened` at 0.
  shell.fail_post = true;
  shell.fail_open_external = true;
  int opened = 0;
  const auto hook = make_new_window_hook(
      shell, make_url_policy(kServiceHost, "quillora"), [&](std::uint64_t) { ++opened; },
      document_at());
  EXPECT_FALSE(hook("https://app.example.com/admin/conversations/3", true));
  EXPECT_FALSE(hook("https://unlisted.example.org/", true));
  shell.run_posted();
  EXPECT_EQ(opened, 0);
  // The conversation's address is absent: when its task cannot be posted, the hook does not send
  // it to the system instead. The second address was still tried, so the first failure does not
  // stop later calls.
  EXPECT_EQ(shell.opened_externally, std::vector<std::string>{"https://unlisted.example.org/"});
}

}  // namespace
}  // namespace quillora
