/*
 * Runs tables of addresses through the rules that decide which hosts belong to a domain, which
 * addresses open outside the program and which name a single conversation. Each address goes
 * through the real URL parser first, so the rules see a lower-cased host and split path segments
 * instead of raw text. The lists made by make_url_policy are checked on their own, and the outside
 * cases then run against a policy built the same way. The conversation cases take the service host
 * directly, and the number format has a table of its own.
 */
#include "app/url_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillora {
namespace {

// Both its parent "example.com" and its subdomain "sub.app.example.com" are tried below, and
// neither counts as the service host.
constexpr const char* kServiceHost = "app.example.com";

// An address that fails to parse is reported without ending the test: the default Url stands in
// for it, so the later rows still run.
url::Url parsed(const std::string& address) {
  auto u = url::parse(address);
  EXPECT_TRUE(u.has_value()) << "does not parse: " << address;
  return u.value_or(url::Url{});
}

// The lists are compared whole, so order, duplicates and extra entries count: a party or scheme
// added to the policy must be added here at the same position.
TEST(UrlRules, PolicyListsTheServiceHostFirstThenTheOutsideParties) {
  const auto policy = make_url_policy(kServiceHost, "quillora");
  EXPECT_EQ(policy.service_host, kServiceHost);
  EXPECT_EQ(policy.whatsapp_hosts, (std::vector<std::string>{"wa.me", "whatsapp.com"}));
  EXPECT_EQ(policy.popup_domains,
            (std::vector<std::string>{kServiceHost, "facebook.com", "meta.com", "stripe.com",
                                      "mercadopago.com", "mercadopago.com.mx", "mercadolibre.com",
                                      "paypal.com"}));
  // The last entry is the scheme passed as the second argument above; the others are there without
  // being passed in.
  EXPECT_EQ(policy.in_place_schemes,
            (std::vector<std::string>{"about", "asset", "blob", "data", "javascript", "quillora"}));
}

TEST(UrlRules, HostMatchesTheDomainAndItsSubdomainsOnly) {
  struct Case {
    std::string address, domain;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"https://paypal.com/checkout", "paypal.com", true},
      {"https://www.paypal.com/", "paypal.com", true},
      {"https://a.b.paypal.com/", "paypal.com", true},
      {"https://notpaypal.com/", "paypal.com", false},  // longer label ending in the text
      {"https://paypal.com.evil.net/", "paypal.com", false},
      {"https://paypal.co/", "paypal.com", false},
      {"https://PayPal.COM/", "paypal.com", true},  // the parser lower-cases hosts
      {"https://paypal.com:8443/", "paypal.com", true},
      {"https://paypal.com@evil.net/", "paypal.com", false},  // user name, not host
      {"about:blank", "paypal.com", false},
      {"data:text/html,hi", "paypal.com", false},
      {"mailto:a@paypal.com", "paypal.com", false},
      // One trailing dot names the same host; two do not.
      {"https://paypal.com./", "paypal.com", true},
      {"https://www.paypal.com./", "paypal.com", true},
      {"https://wa.me./1", "wa.me", true},
      {"https://paypal.com../", "paypal.com", false},
      {"https://notpaypal.com./", "paypal.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_matches(parsed(c.address), c.domain), c.matches)
        << c.address << " / " << c.domain;
  }
}

// For http and https the host decides: WhatsApp's hosts go outside, while an unlisted host such as
// "unlisted.example.org" does not. For the other schemes the in-place list decides, so "ws" goes
// outside even to the service host.
TEST(UrlRules, OpensOutsideForWhatsAppAndNonWebSchemes) {
  const auto policy = make_url_policy(kServiceHost, "quillora");
  struct Case {
    std::string address;
    bool outside;
  };
  const std::vector<Case> cases = {
      {"https://wa.me/5215512345678", true},
      {"http://wa.me/5215512345678", true},
      {"https://whatsapp.com/", true},
      {"https://web.whatsapp.com/send?phone=1", true},
      {"https://api.whatsapp.com/", true},
      {"https://notwhatsapp.com/", false},
      {"https://wa.me./1", true},
      {"https://web.whatsapp.com./", true},
      {"https://app.example.com/admin", false},
      {"https://unlisted.example.org/", false},
      {"http://app.example.com/", false},
      {"mailto:someone@example.com", true},
      {"tel:+5215512345678", true},
      {"ftp://files.example.com/", true},
      {"file:///etc/passwd", true},
      {"ws://app.example.com/socket", true},
      {"whatsapp://send?phone=1", true},
      {"about:blank", false},
      {"asset://localhost/x", false},
      {"blob:https://app.example.com/0b1c", false},
      {"data:text/plain,hi", false},
      {"javascript:void(0)", false},
      {"quillora://app/index.html", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opens_outside(policy, parsed(c.address)), c.outside) << c.address;
  }
}

// The path must be exactly "admin", "conversations" and a number, compared as written: "%37" is
// not decoded to "7" and "Admin" differs in case. A trailing slash adds an empty fourth segment,
// so "/12/" gives no id. Scheme, port, credentials, query and fragment make no difference. An id
// of 0 is refused, although parse_decimal_u64 accepts "0".
TEST(UrlRules, ConversationIdOnlyForOneConversationOfTheServiceHost) {
  struct Case {
    std::string address;
    std::optional<std::uint64_t> id;
  };
  const std::vector<Case> cases = {
      {"https://app.example.com/admin/conversations/12", 12},
      {"http://app.example.com/admin/conversations/12", 12},
      {"https://app.example.com:8443/admin/conversations/12?tab=1#end", 12},
      {"https://user:pw@app.example.com/admin/conversations/12", 12},
      {"https://APP.example.com/admin/conversations/12", 12},
      {"https://app.example.com/admin/conversations/007", 7},
      {"https://app.example.com/admin/conversations/+7", 7},
      {"https://app.example.com/admin/conversations/18446744073709551615", 18446744073709551615u},
      {"https://app.example.com/admin/conversations/18446744073709551616", std::nullopt},
      {"https://app.example.com/admin/conversations/0", std::nullopt},
      {"https://app.example.com/admin/conversations/+0", std::nullopt},
      {"https://app.example.com/admin/conversations/-7", std::nullopt},
      {"https://app.example.com/admin/conversations/7a", std::nullopt},
      {"https://app.example.com/admin/conversations/+", std::nullopt},
      {"https://app.example.com/admin/conversations/++7", std::nullopt},
      {"https://app.example.com/admin/conversations/%37", std::nullopt},
      {"https://app.example.com/admin/conversations/", std::nullopt},
      {"https://app.example.com/admin/conversations/12/", std::nullopt},
      {"https://app.example.com/admin/conversations", std::nullopt},
      {"https://app.example.com/admin/conversations?conversation=12", std::nullopt},
      {"https://app.example.com/Admin/conversations/7", std::nullopt},
      {"https://app.example.com/%61dmin/conversations/7", std::nullopt},
      {"https://app.example.com/x/admin/conversations/7", std::nullopt},
      {"https://sub.app.example.com/admin/conversations/7", std::nullopt},
      {"https://example.com/admin/conversations/7", std::nullopt},
      {"https://app.example.com./admin/conversations/7", 7},
      {"https://app.example.com../admin/conversations/7", std::nullopt},
      {"about:blank", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conversation_id_from_url(parsed(c.address), kServiceHost), c.id) << c.address;
  }
}

// The whole text must be the number, so spaces, exponents and hex prefixes are refused, while
// leading zeros are accepted. The largest value is 2^64 - 1, 18446744073709551615; one more gives
// no value instead of wrapping round to 0.
TEST(UrlRules, DecimalU64AcceptsDigitsWithOneOptionalPlus) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> value;
  };
  const std::vector<Case> cases = {
      {"0", 0},   {"+12", 12}, {"00012", 12}, {"18446744073709551615", 18446744073709551615u},
      {"", {}},   {"+", {}},   {"-1", {}},    {"18446744073709551616", {}},
      {" 1", {}}, {"1 ", {}},  {"1e3", {}},   {"0x10", {}},
      {"١", {}},  // a non-ASCII digit
  };
  for (const auto& c : cases) {
    // The quotes make the empty text and a leading or trailing space visible in a failure message.
    EXPECT_EQ(parse_decimal_u64(c.text), c.value) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace quillora
