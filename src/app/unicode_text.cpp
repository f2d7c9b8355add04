#include "app/unicode_text.h"

#include <cstdint>

namespace quillora {
namespace {

constexpr char32_t kIllFormed = 0xFFFFFFFF;

// Length of the well-formed UTF-8 sequence at the start of `s` and its
// scalar value; {1, kIllFormed} for a byte that begins no such sequence.
struct Decoded {
  std::size_t length;
  char32_t value;
};

Decoded decode(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {1, b0};
  std::size_t length;
  char32_t value;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, value = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, value = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, value = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {1, kIllFormed};
  }
  if (s.size() < length) return {1, kIllFormed};
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return {1, kIllFormed};
    value = (value << 6) | (b & 0x3Fu);
  }
  return {length, value};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the white-space character that ends `s`, or 0.
std::size_t trailing_space(std::string_view s) {
  // A character is at most four bytes: try each possible start.
  for (std::size_t length = 1; length <= 4 && length <= s.size(); ++length) {
    const std::string_view tail = s.substr(s.size() - length);
    const Decoded d = decode(tail);
    if (d.value != kIllFormed && d.length == length) return is_white_space(d.value) ? length : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (!text.empty()) {
    const Decoded d = decode(text);
    if (!is_white_space(d.value)) break;
    text.remove_prefix(d.length);
  }
  while (const std::size_t length = trailing_space(text)) text.remove_suffix(length);
  return text;
}

std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t end = 0;
  for (std::size_t count = 0; count < max_chars && end < text.size(); ++count)
    end += decode(text.substr(end)).length;
  return text.substr(0, end);
}

}  // namespace quillora
