// The URL parser's records and its behaviour on hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "url/url.h"

namespace {

using quillora::url::HostKind;
using quillora::url::parse;
using quillora::url::Url;

struct RecordCase {
  const char* input;
  const char* base;  // nullptr: no base
  const char* href;
  HostKind host_kind;
  const char* host;
  std::optional<std::uint16_t> port;
  std::vector<std::string> path;
  bool opaque;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  const char* origin;
};

std::optional<Url> parse_case(const char* input, const char* base) {
  return base == nullptr ? parse(input) : parse(input, std::string_view(base));
}

TEST(UrlParser, BuildsTheRecord) {
  const RecordCase cases[] = {
      {"HTTPS://Example.COM:443/a/./b/../c?q=1#f",
       nullptr,
       "https://example.com/a/c?q=1#f",
       HostKind::kDomain,
       "example.com",
       std::nullopt,
       {"a", "c"},
       false,
       "q=1",
       "f",
       "https://example.com"},
      {"http://0x7f.1:8080/",
       nullptr,
       "http://127.0.0.1:8080/",
       HostKind::kIPv4,
       "127.0.0.1",
       8080,
       {""},
       false,
       std::nullopt,
       std::nullopt,
       "http://127.0.0.1:8080"},
      {"http://[1:0:0:0:0:0:0:1]/",
       nullptr,
       "http://[1::1]/",
       HostKind::kIPv6,
       "[1::1]",
       std::nullopt,
       {""},
       false,
       std::nullopt,
       std::nullopt,
       "http://[1::1]"},
      {"sc://Op%41que/x",
       nullptr,
       "sc://Op%41que/x",
       HostKind::kOpaque,
       "Op%41que",
       std::nullopt,
       {"x"},
       false,
       std::nullopt,
       std::nullopt,
       "null"},
      {"sc:///x",
       nullptr,
       "sc:///x",
       HostKind::kEmpty,
       "",
       std::nullopt,
       {"x"},
       false,
       std::nullopt,
       std::nullopt,
       "null"},
      {"file://localhost/tmp",
       nullptr,
       "file:///tmp",
       HostKind::kEmpty,
       "",
       std::nullopt,
       {"tmp"},
       false,
       std::nullopt,
       std::nullopt,
       "null"},
      {"mailto:Ann@x?",
       nullptr,
       "mailto:Ann@x?",
       HostKind::kNone,
       "",
       std::nullopt,
       {"Ann@x"},
       true,
       "",
       std::nullopt,
       "null"},
      {"../d?",
       "https://h.example/a/b/c",
       "https://h.example/a/d?",
       HostKind::kDomain,
       "h.example",
       std::nullopt,
       {"a", "d"},
       false,
       "",
       std::nullopt,
       "https://h.example"},
      {"#only",
       "https://h.example/p?q",
       "https://h.example/p?q#only",
       HostKind::kDomain,
       "h.example",
       std::nullopt,
       {"p"},
       false,
       "q",
       "only",
       "https://h.example"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_case(c.input, c.base);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->host_kind, c.host_kind);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->has_opaque_path, c.opaque);
    EXPECT_EQ(url->query, c.query);
    EXPECT_EQ(url->fragment, c.fragment);
    EXPECT_EQ(url->origin(), c.origin);
  }
}

TEST(UrlParser, RejectsInvalidInput) {
  const std::pair<const char*, const char*> cases[] = {
      {"", nullptr},  // nothing to go on without a base
      {"no-scheme", nullptr},
      {"http://", nullptr},          // special URLs need a host
      {"http://a:65536/", nullptr},  // port out of range
      {"http://a:8x/", nullptr},
      {"http://1.2.3.256/", nullptr},  // last part of an IPv4 address too large
      {"http://[1::2::3]/", nullptr},
      {"http://a b/", nullptr},
      {"https://u@/", nullptr},  // credentials without a host
      {"x", "mailto:a"},         // an opaque-path base resolves fragments only
      {"/p", "not a url"},       // the base itself fails
  };
  for (const auto& [input, base] : cases) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(parse_case(input, base).has_value());
  }
}

// Internationalized domains reach their ASCII form, percent-encoded or not.
TEST(UrlParser, ConvertsDomainsToAscii) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://B\xC3\xBC"
       "cher.example/",
       "xn--bcher-kva.example"},
      {"http://B%C3%BCcher.example/", "xn--bcher-kva.example"},
      {"http://fa\xC3\x9F.de/", "xn--fa-hia.de"},   // non-transitional: sharp s stays
      {"http://\xE2\x98\x83.net/", "xn--n3h.net"},  // a symbol UTS #46 accepts
      {"http://XN--N3H.net/", "xn--n3h.net"},
      {"http://ex\xE3\x80\x82"
       "com/",
       "ex.com"},  // ideographic full stop
  };
  for (const auto& [input, host] : cases) {
    SCOPED_TRACE(input);
    const auto url = parse(input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host, host);
  }
}

// Hosts follow UTS #46 with the URL settings: hyphen placement, empty labels
// and lengths are not checked; Punycode, joiners and bidi rules are, in
// "xn--" labels written in ASCII too.
TEST(UrlParser, ChecksDomainsWithTheUrlSettings) {
  const std::string long_label(63, 'x');
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"-x.\xC3\x9F", "-x.xn--zca"},        // leading hyphen
      {"a\xE2\x80\xA0--", "xn--a---kp0a"},  // hyphens in 3rd and 4th place
      {"x-.\xC3\x9F", "x-.xn--zca"},        // trailing hyphen
      {"x..\xC3\x9F", "x..xn--zca"},        // empty label
      {"\xC3\x9F.", "xn--zca."},            // trailing dot
      {long_label + "\xE2\x80\xA0", "xn--" + long_label + "-6963b"},  // label over 63
      {"a\xC2\xAD"
       "b",
       "ab"},  // soft hyphen is ignored
      // An ASCII domain that UTS #46 refuses is kept, lower-cased: a label
      // decoding to "xn--...", invalid Punycode, a lone joiner, mixed
      // directions, U+FFFD.
      {"xn--xn--a--gua", "xn--xn--a--gua"},
      {"XN--A.example", "xn--a.example"},
      {"xn--1ug.example", "xn--1ug.example"},
      {"xn--a-yoc", "xn--a-yoc"},
      {"xn--zn7c.com", "xn--zn7c.com"},
      {"xn--te\xC5\xA1la", std::nullopt},  // non-ASCII after "xn--"
      {"\xE2\x80\x8D.example", std::nullopt},
      {"\xD9\x8A"
       "a",
       std::nullopt},  // right-to-left and left-to-right in one label
      {"\xEF\xBF\xBD.com", std::nullopt},
  };
  for (const auto& [host, expected] : cases) {
    SCOPED_TRACE(host);
    const auto url = parse("https://" + host + "/x");
    ASSERT_EQ(url.has_value(), expected.has_value());
    if (url) {
      EXPECT_EQ(url->host, *expected);
    }
  }
}

TEST(UrlParser, DomainsLongerThanDnsAllowsStillParse) {
  std::string domain;
  for (int i = 0; i < 40; ++i)
    domain +=
        "\xC3\xBC"
        "abcdef.";  // 40 labels "xn--abcdef-..."
  domain += "example";
  const auto url = parse("http://" + domain + "/");
  ASSERT_TRUE(url.has_value());
  EXPECT_GT(url->host.size(), 255u);
  EXPECT_EQ(url->host.rfind("xn--", 0), 0u);
}

// Malformed UTF-8 reads as U+FFFD (one per maximal bad subsequence), NUL is
// an ordinary code point to encode, and neither can break the parser.
TEST(UrlParser, HandlesInvalidUtf8AndNul) {
  const std::string fffd = "%EF%BF%BD";
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"http://a/\xFF", "http://a/" + fffd},
      {"http://a/\xE0\x80", "http://a/" + fffd + fffd},
      {"http://a/\xF0\x9F\x98", "http://a/" + fffd},
      {"http://a/\xED\xA0\x80", "http://a/" + fffd + fffd + fffd},  // encoded surrogate
      {"http://a/?\xC3", "http://a/?" + fffd},
      {std::string("http://a/b\0c", 12), "http://a/b%00c"},
      {std::string("sc:\0#\0x", 7), "sc:%00#%00x"},
      {"http://\xFF/", std::nullopt},  // U+FFFD is not allowed in a domain
      {std::string("http://a\0b/", 11), std::nullopt},
      {"http://a%00b/", std::nullopt},
  };
  for (const auto& [input, href] : cases) {
    SCOPED_TRACE(input);
    const auto url = parse(input);
    ASSERT_EQ(url.has_value(), href.has_value());
    if (url) {
      EXPECT_EQ(url->href(), *href);
    }
  }
}

// Megabyte inputs of the shapes that stress each state finish, with a
// result or a failure.
TEST(UrlParser, HandlesMegabyteInputs) {
  const std::size_t n = 1 << 20;
  auto repeat = [](const std::string& part, std::size_t count) {
    std::string out;
    out.reserve(part.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += part;
    return out;
  };
  const std::pair<std::string, bool> cases[] = {
      {"http://a/" + repeat("x/../%2e%2E/", n / 12), true},
      {"http://" + repeat("u:@", n / 3) + "h/", true},
      {"http://" + std::string(n, 'a') + "/", true},
      {"http://" + repeat("\xC3\xA9", n / 2) + "/", false},
      {"http://[" + repeat("1:", n / 2) + "]/", false},
      {"http://a:" + std::string(n, '9'), false},
      {"sc:" + std::string(n, ' ') + "#", true},
      {std::string(n, '\0'), false},
  };
  for (const auto& [input, parses] : cases) {
    SCOPED_TRACE(input.substr(0, 24));
    EXPECT_EQ(parse(input).has_value(), parses);
  }
}

}  // namespace
