// Operations on UTF-8 texts that count Unicode scalar values, not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// `text` without the Unicode white space (the White_Space property) at
// both ends.
std::string_view trim_unicode_space(std::string_view text);

// The first `max_chars` characters of `text`, never splitting one; a byte
// that does not begin a well-formed sequence counts as one character.
std::string_view first_chars(std::string_view text, std::size_t max_chars);

// `text` split into its user-perceived characters (extended grapheme
// clusters, as far as the general categories tell them: a letter with its
// combining marks, an emoji sequence joined by ZWJ, a flag's pair of
// regional indicators, a Hangul syllable's jamo);
// an ill-formed byte is one of its own.
std::vector<std::string_view> grapheme_clusters(std::string_view text);

// `text` when it has at most `max_chars` user-perceived characters; else
// its first characters, "…" and its last `tail_chars` characters, `max_chars`
// in all, so that the end (a file's extension) always shows. Never splits a
// character. `tail_chars` must be less than `max_chars`.
std::string shorten_in_middle(std::string_view text, std::size_t max_chars, std::size_t tail_chars);

}  // namespace quillora
