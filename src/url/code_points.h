// Code-point level helpers: the UTF-8 decoder and encoder and ASCII classes.
#pragma once

#include <string>
#include <string_view>

namespace quillora::url::detail {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-8 decode without BOM: every malformed sequence becomes U+FFFD, so the
// result holds only Unicode scalar values whatever bytes came in.
std::u32string decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);
std::string encode_utf8(std::u32string_view code_points);

constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool is_ascii_lower(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool is_ascii_alpha(char32_t c) { return is_ascii_upper(c) || is_ascii_lower(c); }
constexpr bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
constexpr char32_t ascii_lower(char32_t c) { return is_ascii_upper(c) ? c + (U'a' - U'A') : c; }

// Value of an ASCII hex digit; the caller has checked is_ascii_hex_digit.
constexpr unsigned hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<unsigned>(c - U'0');
  return static_cast<unsigned>(ascii_lower(c) - U'a') + 10;
}

}  // namespace quillora::url::detail
