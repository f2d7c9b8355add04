// A test build's trusted certificate on Windows, where the runtime tells
// the failed navigation before it asks about the certificate.
#include "shell/windows/certificate_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::shell::windows {
namespace {

const std::string kTrusted =
    "-----BEGIN CERTIFICATE-----\nTUlJQnRydXN0ZWQ=\nQUJD\n-----END CERTIFICATE-----\n";
// The same certificate as the runtime encodes it: other line breaks.
const std::string kTrustedAsServed =
    "-----BEGIN CERTIFICATE-----\r\nTUlJQnRydXN0ZWQ=QUJD\r\n-----END CERTIFICATE-----\r\n";
const std::string kOther = "-----BEGIN CERTIFICATE-----\nTUlJQm90aGVy\n-----END CERTIFICATE-----\n";

// Each case plays the runtime's order: hold() hears of the failed navigation first, then
// certificate_error() decides about the certificate and settles whatever was held.
TEST(CertificateHold, OnlyTheTrustedCertificateOfTheTrustedHostIsAcceptedAndItsFailureNeverTold) {
  struct Case {
    const char* why;
    std::string trusted_pem;
    std::string url;
    LoadFailure failure;
    std::string served_pem;
    // What hold() returns: true means that the failure is kept back until the certificate has been
    // judged.
    bool held;
    bool accept;
    bool load_again;
    bool told;
  };
  // The URL has a port while the trusted host is given as "localhost" alone, so the port plays no
  // part in the match.
  const std::string service = "https://localhost:8443/inbox";
  // Acceptance doesn't depend on a held failure: in the network case nothing is held, yet the
  // trusted certificate is accepted, with nothing to load again.
  const std::vector<Case> cases = {
      {"the trusted certificate: loaded again, nothing told", kTrusted, service,
       LoadFailure::kCertificate, kTrustedAsServed, true, true, true, false},
      {"another certificate on the trusted host: the held failure is told", kTrusted, service,
       LoadFailure::kCertificate, kOther, true, false, false, true},
      {"the trusted certificate on another host is refused", kTrusted, "https://evil.example/inbox",
       LoadFailure::kCertificate, kTrusted, false, false, false, false},
      {"not over https", kTrusted, "http://localhost:8443/", LoadFailure::kCertificate, kTrusted,
       false, false, false, false},
      {"a network failure is told at once", kTrusted, service, LoadFailure::kNetwork, kTrusted,
       false, true, false, false},
      {"a build that trusts nothing holds nothing and accepts nothing", "", service,
       LoadFailure::kCertificate, kTrusted, false, false, false, false},
      {"no certificate at all", kTrusted, service, LoadFailure::kCertificate, "", true, false,
       false, true},
  };
  for (const auto& c : cases) {
    // A new object for each case, since a held failure is state that would leak into the next one.
    CertificateHold hold("localhost", c.trusted_pem);
    EXPECT_EQ(hold.hold(c.url, c.failure), c.held) << c.why;
    const auto decision = hold.certificate_error(c.url, c.served_pem);
    EXPECT_EQ(decision.accept, c.accept) << c.why;
    EXPECT_EQ(decision.load_again.has_value(), c.load_again) << c.why;
    EXPECT_EQ(decision.failed_url.has_value(), c.told) << c.why;
    // An absent value falls back to the expected URL and passes; a present one has to be exactly
    // the URL that failed.
    EXPECT_EQ(decision.load_again.value_or(c.url), c.url) << c.why;
    EXPECT_EQ(decision.failed_url.value_or(c.url), c.url) << c.why;
    // The same question again finds nothing held, so the page is neither loaded nor reported a
    // second time.
    const auto again = hold.certificate_error(c.url, c.served_pem);
    EXPECT_FALSE(again.load_again || again.failed_url) << c.why << ": settled once";
  }
}

}  // namespace
}  // namespace quillora::shell::windows
