// The application/x-www-form-urlencoded parser.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "url/url.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(FormUrlencoded, ParsesPairs) {
  const std::pair<std::string, Pairs> cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"&&a=1&&", {{"a", "1"}}},  // empty sequences are skipped
      {"a", {{"a", ""}}},         // no "=": empty value
      {"=x", {{"", "x"}}},
      {"a=b=c", {{"a", "b=c"}}},                          // split on the first "=" only
      {"a+b=c+d%2B", {{"a b", "c d+"}}},                  // "+" is a space, "%2B" a plus
      {"%41%zz=%4", {{"A%zz", "%4"}}},                    // bad escapes stay as they are
      {"k=%C3%A9&k=2", {{"k", "\xC3\xA9"}, {"k", "2"}}},  // order and repeats kept
      {"%FF=%C3", {{"\xEF\xBF\xBD", "\xEF\xBF\xBD"}}},    // malformed UTF-8 becomes U+FFFD
      {"%EF%BB%BFa=1",
       {{"\xEF\xBB\xBF"
         "a",
         "1"}}},  // a BOM is kept
      {"n=%00", {{"n", std::string(1, '\0')}}},
      {"conversation=42&conversation=7", {{"conversation", "42"}, {"conversation", "7"}}},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(quillora::url::parse_form_urlencoded(input), expected);
  }
}

}  // namespace
