// Trimming and cutting UTF-8 texts by Unicode scalar values.
#include "app/unicode_text.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(UnicodeText, TrimsWhiteSpaceOfEveryKindAtBothEnds) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"   ", ""},
      {" a b ", "a b"},
      {"\t\n\v\f\ra\r", "a"},
      {"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x\u3000", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space: not white space
      {"\u00e9 ", "\u00e9"},
      {" \xff ", "\xff"},            // ill-formed bytes are kept
      {"a \xe3\x80", "a \xe3\x80"},  // a truncated U+3000 is not white space
      {"\xc2\xa0\xc2\xa0", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(trim_unicode_space(text), expected) << text;
}

TEST(UnicodeText, CutsToCharactersNeverSplittingOne) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view expected;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},        {"abc", 3, "abc"},
      {"abc", 10, "abc"},      {"", 5, ""},
      {"ñandú", 4, "ñand"},    {"日本語テキスト", 3, "日本語"},
      {"😀😀😀", 2, "😀😀"},        {"a😀", 1, "a"},
      {"\xffz", 1, "\xff"},     // an ill-formed byte counts as one
      {"\xe6\x97", 1, "\xe6"},  // so does each byte of a truncated sequence
      {"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(first_chars(c.text, c.max), c.expected) << c.text;
}

}  // namespace
}  // namespace quillora
