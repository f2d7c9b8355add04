// The URL library's helpers for the rules: comparing origins on the records
// and percent-encoding a component so that it comes back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "url/url.h"

namespace quillora::url {
namespace {

TEST(SameOrigin, SchemeHostAndPortMustAllMatch) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"https://app.example.com/admin", "https://app.example.com:443/x?y#z", true},
      {"https://APP.example.com/", "https://app.example.com/", true},
      {"quillora://app/index.html", "quillora://app/offline.html",
       true},  // not special, has a host
      {"https://app.example.com/", "http://app.example.com/", false},
      {"https://app.example.com/", "https://app.example.com:8443/", false},
      {"https://app.example.com/", "https://www.app.example.com/", false},
      {"quillora://app/index.html", "quillora://other/index.html", false},
      {"about:blank", "about:blank", false},  // no host, no origin to share
      {"data:text/html,x", "data:text/html,x", false},
  };
  for (const auto& c : cases) {
    const auto a = parse(c.a);
    const auto b = parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(same_origin(*a, *b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(same_origin(*b, *a), c.same) << c.b << " " << c.a;
  }
}

TEST(PercentEncode, AllButTheUnreservedAndTheKeptCharactersAreEncoded) {
  struct Case {
    std::string bytes, keep, encoded;
  };
  const std::vector<Case> cases = {
      {"AZaz09-._~", "", "AZaz09-._~"},
      {"https://a.b/c?d=e&f#g", "", "https%3A%2F%2Fa.b%2Fc%3Fd%3De%26f%23g"},
      {"100% ñ", "", "100%25%20%C3%B1"},  // UTF-8 bytes, upper-case hex
      {std::string("a\0b", 3), "", "a%00b"},
      {"/home/ana/CV #1.pdf", "/:", "/home/ana/CV%20%231.pdf"},
      {"C:/x%41", "/:", "C:/x%2541"},  // a literal "%" never reads back as an escape
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_encode(c.bytes, c.keep), c.encoded) << c.bytes;
}

}  // namespace
}  // namespace quillora::url
