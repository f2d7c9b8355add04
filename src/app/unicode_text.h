// Operations on UTF-8 texts that count Unicode scalar values, not bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillora {

// `text` without the Unicode white space (the White_Space property) at
// both ends.
std::string_view trim_unicode_space(std::string_view text);

// The first `max_chars` characters of `text`, never splitting one; a byte
// that does not begin a well-formed sequence counts as one character.
std::string_view first_chars(std::string_view text, std::size_t max_chars);

}  // namespace quillora
