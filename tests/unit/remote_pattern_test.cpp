#include "app/remote_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

TEST(RemotePattern, OnlyAnOriginFollowedByAnyPathIsUnderstood) {
  struct Case {
    std::string pattern;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"https://app.example.com/*", true},
      {"https://localhost:8443/*", true},
      {"http://app.example.com/*", true},
      {"https://app.example.com", false},
      {"https://app.example.com/", false},
      {"https://app.example.com/admin/*", false},
      {"https://app.example.com/*?x", false},
      {"https://*.example.com/*", false},
      {"https://app.example.com:*/*", false},
      {"https://APP.example.com/*", false},      // not the serialized origin
      {"https://app.example.com:443/*", false},  // default port written out
      {"https://user@app.example.com/*", false},
      {"ftp://app.example.com/*", false},
      {"quillora://app/*", false},
      {"*", false},
      {"/*", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemotePattern::parse(c.pattern).has_value(), c.valid) << c.pattern;
  }
}

TEST(RemotePattern, MatchesExactSchemeHostAndPortWithAnyPathQueryAndFragment) {
  struct Case {
    std::string pattern, address;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"https://app.example.com/*", "https://app.example.com/", true},
      {"https://app.example.com/*", "https://app.example.com", true},
      {"https://app.example.com/*", "https://app.example.com/admin/conversations/7?x=1#y", true},
      {"https://app.example.com/*", "https://app.example.com:443/admin", true},
      {"https://app.example.com/*", "https://APP.Example.com/admin", true},
      // A user name does not change the page's origin.
      {"https://app.example.com/*", "https://user:pw@app.example.com/admin", true},
      {"https://app.example.com/*", "http://app.example.com/admin", false},
      {"https://app.example.com/*", "wss://app.example.com/admin", false},
      {"https://app.example.com/*", "https://sub.app.example.com/admin", false},
      {"https://app.example.com/*", "https://example.com/admin", false},
      {"https://app.example.com/*", "https://app.example.com.evil.net/", false},
      {"https://app.example.com/*", "https://app.example.com:8443/admin", false},
      {"https://app.example.com/*", "https://app.example.com@evil.net/", false},
      {"https://app.example.com/*", "https://evil.net/?https://app.example.com/", false},
      {"https://app.example.com/*", "quillora://app/index.html", false},
      {"https://app.example.com/*", "about:blank", false},
      {"https://app.example.com/*", "https://", false},  // unparsable
      {"https://app.example.com/*", "", false},
      {"https://localhost:8443/*", "https://localhost:8443/admin", true},
      {"https://localhost:8443/*", "https://localhost/admin", false},
      {"https://localhost:8443/*", "https://localhost:8444/admin", false},
      {"http://app.example.com/*", "http://app.example.com:80/x", true},
      {"http://app.example.com/*", "https://app.example.com/x", false},
  };
  for (const auto& c : cases) {
    const auto pattern = RemotePattern::parse(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->matches(c.address), c.matches) << c.pattern << " vs " << c.address;
  }
}

}  // namespace
}  // namespace quillora
