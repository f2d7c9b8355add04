// The error page of a service page that cannot be reached, and its retries.
#include "app/error_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_shell.h"
#include "shell/js_quote.h"

namespace quillora {
namespace {

using namespace std::chrono_literals;
using shell::LoadFailure;
using testing::FakeShell;

constexpr const char* kService = "https://svc.example:8443";
constexpr const char* kAssets = "quillora://app";
constexpr const char* kKey = "123-456";
constexpr const char* kFailed = "https://svc.example:8443/admin/conversations?conversation=4";

std::string retry_script(const std::string& url) {
  return "location.replace(" + js_quote(url) + ")";
}

TEST(ErrorPageRule, ShowsOnlyForPagesOfTheServiceOriginThatNothingAnswered) {
  struct Case {
    const char* url;
    LoadFailure why;
    bool shown;
  };
  const Case cases[] = {
      {"https://svc.example:8443/admin", LoadFailure::kNetwork, true},
      {"https://SVC.example:8443/admin?x#y", LoadFailure::kNetwork, true},
      {"https://svc.example:8443/admin", LoadFailure::kCertificate, true},
      {"https://svc.example:8443/admin", LoadFailure::kOther, false},  // cancelled, policy
      {"https://svc.example/admin", LoadFailure::kNetwork, false},     // another port
      {"http://svc.example:8443/admin", LoadFailure::kNetwork, false},
      {"https://sub.svc.example:8443/admin", LoadFailure::kNetwork, false},
      {"https://www.paypal.com/checkout", LoadFailure::kNetwork, false},
      {"quillora://app/index.html", LoadFailure::kNetwork, false},
      {"about:blank", LoadFailure::kNetwork, false},
      {"not a url", LoadFailure::kNetwork, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shows_error_page(c.url, c.why, kService), c.shown) << c.url;
  }
}

TEST(ErrorPageRule, RetryDelayGrowsFromTwoSecondsToThirty) {
  std::vector<long> delays;
  for (unsigned n : {0u, 1u, 2u, 3u, 4u, 5u, 31u, 4000000000u})
    delays.push_back(static_cast<long>(retry_delay(n).count()));
  EXPECT_EQ(delays, (std::vector<long>{2, 4, 8, 16, 30, 30, 30, 30}));
}

TEST(ErrorPageRule, ItsAddressCarriesTheFailedAddressWhole) {
  for (const std::string& failed :
       {std::string(kFailed), std::string("https://svc.example:8443/a b+c&u=x#frag"),
        std::string("https://svc.example:8443/búsqueda?q=%41")}) {
    const std::string page = error_page_address(kAssets, failed, kKey);
    EXPECT_EQ(page.rfind("quillora://app/offline.html?u=", 0), 0u) << page;
    EXPECT_EQ(page.find('#'), std::string::npos) << page;
    EXPECT_EQ(error_page_failed_address(page, kAssets, kKey), failed);
  }
  // Not an error page of this run: another page or origin, no address, or
  // an address that a page made up without the run's key.
  for (const char* page : {
           "quillora://app/index.html?u=x&k=123-456",
           "quillora://other/offline.html?u=x&k=123-456",
           "other://app/offline.html?u=x&k=123-456",
           "https://svc.example:8443/offline.html?u=x&k=123-456",
           "quillora://app/offline.html",
           "quillora://app/offline.html?k=123-456",
           "quillora://app/offline.html?u=&k=123-456",
           "quillora://app/offline.html?u=x",
           "quillora://app/offline.html?u=x&k=",
           "quillora://app/offline.html?u=x&k=123-457",
           "quillora://app/offline.html?u=x&k=123-456&k=1",
           "quillora://app/offline.html?u=x&k=1&k=123-456",
           "quillora://app/offline.html?u=x&u=y&k=123-456",
       }) {
    EXPECT_EQ(error_page_failed_address(page, kAssets, kKey), std::nullopt) << page;
  }
  EXPECT_EQ(error_page_failed_address("quillora://app/offline.html?k=123-456&u=x", kAssets, kKey),
            "x");
}

struct ErrorPagesTest : ::testing::Test {
  FakeShell shell;
  std::shared_ptr<ErrorPages> pages = std::make_shared<ErrorPages>(shell, kService, kAssets, kKey);

  std::shared_ptr<testing::FakeWindow> open(const std::string& label) {
    shell::WindowSpec spec;
    spec.label = label;
    pages->attach(spec);
    EXPECT_TRUE(shell.create_window(std::move(spec)).ok());
    return shell.fake(label);
  }

  // Lets every waiting delay pass, oldest first (a retry that is no longer
  // the latest does nothing); the delays, in order.
  std::vector<std::chrono::milliseconds> pass_delays() {
    std::vector<std::chrono::milliseconds> delays;
    auto waiting = std::move(shell.delayed);
    shell.delayed.clear();
    for (auto& d : waiting) {
      delays.push_back(d.delay);
      d.task();
    }
    shell.run_posted();
    return delays;
  }

  // The window's page fails to load `url`; the error page commits if it was asked for.
  bool fail(testing::FakeWindow& w, const std::string& url,
            LoadFailure why = LoadFailure::kNetwork) {
    const auto navigations = w.navigations.size();
    const bool shown = w.spec.load_failed(url, why);
    shell.run_posted();
    if (w.navigations.size() > navigations) w.spec.document_committed(w.navigations.back());
    return shown;
  }
};

TEST_F(ErrorPagesTest, RetriesWithGrowingDelaysUntilThePageComesBack) {
  auto w = open("main");
  ASSERT_TRUE(fail(*w, kFailed));
  EXPECT_EQ(w->navigations, std::vector<std::string>{error_page_address(kAssets, kFailed, kKey)});

  // Each retry replaces the error page by the failed address; each failure
  // of a retry keeps the error page and waits longer.
  std::vector<std::chrono::milliseconds> waited;
  for (int i = 0; i < 6; ++i) {
    const auto delays = pass_delays();
    ASSERT_FALSE(delays.empty());
    waited.push_back(delays.back());
    EXPECT_EQ(w->scripts.size(), static_cast<std::size_t>(i + 1));
    EXPECT_TRUE(fail(*w, kFailed));
  }
  EXPECT_EQ(waited, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s, 16s, 30s, 30s}));
  EXPECT_EQ(w->navigations.size(), 1u) << "the error page stays while retries fail";
  EXPECT_EQ(w->scripts, std::vector<std::string>(6, retry_script(kFailed)));

  // The page commits: no retry any more, and a later failure starts at 2 s again.
  w->spec.document_committed(kFailed);
  pass_delays();
  EXPECT_TRUE(shell.delayed.empty());
  EXPECT_EQ(w->scripts.size(), 6u);
  ASSERT_TRUE(fail(*w, kFailed));
  EXPECT_EQ(w->navigations.size(), 2u);
  EXPECT_EQ(pass_delays().back(), 2s);
}

TEST_F(ErrorPagesTest, ARetryWaitingFromAnEarlierFailureDoesNotHurryALaterOne) {
  auto w = open("conv-3");
  const std::string page = "https://svc.example:8443/admin/conversations/3";
  ASSERT_TRUE(fail(*w, page));
  w->spec.document_committed(page);  // back before its retry came
  ASSERT_TRUE(fail(*w, page));       // and failing again
  ASSERT_EQ(shell.delayed.size(), 2u);
  shell.run_delayed();  // the first failure's
  EXPECT_TRUE(w->scripts.empty()) << "the later failure waits its own 2 s";
  EXPECT_EQ(pass_delays(), std::vector<std::chrono::milliseconds>{2s});
  EXPECT_EQ(w->scripts, std::vector<std::string>{retry_script(page)});
}

TEST_F(ErrorPagesTest, OtherFailuresKeepTheEnginesBehaviour) {
  auto w = open("conv-4");
  EXPECT_FALSE(fail(*w, "https://www.paypal.com/checkout"));
  EXPECT_FALSE(fail(*w, "https://svc.example:8443/admin", LoadFailure::kOther));
  EXPECT_TRUE(w->navigations.empty());
  EXPECT_TRUE(shell.delayed.empty());
  // A certificate refused by the service's origin gets the error page, with no way past.
  EXPECT_TRUE(
      fail(*w, "https://svc.example:8443/admin/conversations/4", LoadFailure::kCertificate));
  EXPECT_EQ(w->navigations.size(), 1u);
}

TEST_F(ErrorPagesTest, ALeftErrorPageStopsRetrying) {
  auto w = open("main");
  ASSERT_TRUE(fail(*w, kFailed));
  w->spec.document_committed("https://www.paypal.com/");  // the user went elsewhere
  pass_delays();
  EXPECT_TRUE(w->scripts.empty());
  EXPECT_TRUE(shell.delayed.empty());

  // Back at the error page (history, a reloaded web process): it retries its address.
  w->spec.document_committed(error_page_address(kAssets, kFailed, kKey));
  EXPECT_EQ(pass_delays(), std::vector<std::chrono::milliseconds>{2s});
  EXPECT_EQ(w->scripts, std::vector<std::string>{retry_script(kFailed)});
}

TEST_F(ErrorPagesTest, AnErrorPageNamingAnotherSiteRetriesNothing) {
  auto w = open("main");
  w->spec.document_committed(error_page_address(kAssets, "https://evil.example/admin", kKey));
  w->spec.document_committed("quillora://app/offline.html");
  EXPECT_TRUE(shell.delayed.empty());
  pages->retry_now();
  EXPECT_TRUE(w->scripts.empty());
}

TEST_F(ErrorPagesTest, AnErrorPageThatTheProgramDidNotPutUpRetriesNothing) {
  // A page loads the error page's address for a file of the service, with
  // no key or a guessed one: no retry, now or when the network comes back.
  auto w = open("main");
  for (const std::string& page :
       {"quillora://app/offline.html?u=" + url::percent_encode(kFailed),
        "quillora://app/offline.html?u=" + url::percent_encode(kFailed) + "&k=1-2"}) {
    w->spec.document_committed(page);
    EXPECT_TRUE(pass_delays().empty()) << page;
    pages->retry_now();
    shell.run_posted();
    EXPECT_TRUE(w->scripts.empty()) << page;
  }
  // Even while the window waits on an error page of its own.
  ASSERT_TRUE(fail(*w, kFailed));
  w->spec.document_committed("quillora://app/offline.html?u=" + url::percent_encode(kFailed));
  pass_delays();
  pages->retry_now();
  EXPECT_TRUE(w->scripts.empty());
}

TEST_F(ErrorPagesTest, NetworkBackOrWakeRetriesEveryErrorPageAtOnceAndStartsOver) {
  auto main = open("main");
  auto conv = open("conv-7");
  auto other = open("conv-8");
  ASSERT_TRUE(fail(*main, kFailed));
  const std::string conv_page = "https://svc.example:8443/admin/conversations/7";
  ASSERT_TRUE(fail(*conv, conv_page));
  other->spec.document_committed("https://svc.example:8443/admin/conversations/8");
  for (int i = 0; i < 3; ++i) {  // the delays have grown
    pass_delays();
    fail(*main, kFailed);
  }
  pages->retry_now();
  EXPECT_EQ(main->scripts.back(), retry_script(kFailed));
  EXPECT_EQ(conv->scripts.back(), retry_script(conv_page));
  EXPECT_TRUE(other->scripts.empty());
  ASSERT_TRUE(fail(*main, kFailed));
  EXPECT_EQ(shell.delayed.back().delay, 2s);
}

TEST_F(ErrorPagesTest, AClosedWindowIsForgottenAndItsLabelStartsClean) {
  auto w = open("conv-9");
  const std::string page = "https://svc.example:8443/admin/conversations/9";
  ASSERT_TRUE(fail(*w, page));
  w->close();
  pass_delays();
  EXPECT_TRUE(w->scripts.empty());
  EXPECT_TRUE(shell.delayed.empty()) << "no retries for a closed window";

  auto again = open("conv-9");
  EXPECT_TRUE(fail(*again, page));
  EXPECT_EQ(again->navigations.size(), 1u) << "shows its own error page";
}

}  // namespace
}  // namespace quillora
