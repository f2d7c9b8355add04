// Trimming and cutting UTF-8 texts by Unicode scalar values.
#include "app/unicode_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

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

TEST(UnicodeText, SplitsIntoUserPerceivedCharacters) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> clusters;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"e\u0301\u0302x", {"e\u0301\u0302", "x"}},  // combining marks stay with their letter
      {"\u0915\u093F", {"\u0915\u093F"}},          // a spacing vowel sign too
      {"\U0001F469\u200D\U0001F4BB!", {"\U0001F469\u200D\U0001F4BB", "!"}},  // a ZWJ sequence
      {"\U0001F44D\U0001F3FD", {"\U0001F44D\U0001F3FD"}},                    // a skin tone
      // Regional indicators pair up: a flag, then a lone one.
      {"\U0001F1EA\U0001F1F8\U0001F1EB", {"\U0001F1EA\U0001F1F8", "\U0001F1EB"}},
      {"\u1100\u1161\u11A8\uAC00", {"\u1100\u1161\u11A8", "\uAC00"}},  // Hangul jamo, a syllable
      {"a\u202Eb", {"a", "\u202E", "b"}},  // a format character stands alone
      {"\r\n\n", {"\r\n", "\n"}},
      {"\xff\xe6\x97", {"\xff", "\xe6", "\x97"}},  // ill-formed bytes, one each
  };
  for (const auto& c : cases) EXPECT_EQ(grapheme_clusters(c.text), c.clusters) << c.text;
}

TEST(UnicodeText, ShortensInTheMiddleKeepingTheEnd) {
  EXPECT_EQ(shorten_in_middle("abcdefgh", 8, 3), "abcdefgh");
  EXPECT_EQ(shorten_in_middle("abcdefghi", 8, 3), "abcd\u2026ghi");
  EXPECT_EQ(shorten_in_middle("a\U0001F1EA\U0001F1F8bcdefghi", 5, 2),
            "a\U0001F1EA\U0001F1F8\u2026hi");
}

}  // namespace
}  // namespace quillora
