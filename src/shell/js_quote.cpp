#include "shell/js_quote.h"

#include <cstdint>

namespace quillora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One step of UTF-8 decoding at `s[i]`: how many bytes it takes and whether
// they form a well-formed sequence. An ill-formed step covers the maximal
// subpart that could still have begun a valid sequence (at least one byte),
// so each ill-formed sequence yields one U+FFFD, as the WHATWG decoder does.
// The bounds of the second byte follow Unicode table 3-7, which rules out
// overlong forms, surrogates and values above U+10FFFF.
struct Step {
  std::size_t length;
  bool valid;
};

Step utf8_step(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  std::size_t expected = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 < 0x80) return {1, true};
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    expected = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    expected = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    expected = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t n = 1;
  while (n < expected && i + n < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i + n]);
    if (b < lo || b > hi) break;
    lo = 0x80;
    hi = 0xBF;
    ++n;
  }
  return {n, n == expected};
}

void append_unicode_escape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

std::string js_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [len, valid] = utf8_step(text, i);
    if (!valid) {
      out += kReplacement;
      i += len;
      continue;
    }
    const char c = text[i];
    if (len == 1) {
      switch (c) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20)
            append_unicode_escape(out, static_cast<unsigned char>(c));
          else
            out += c;
      }
    } else if (len == 3 && text.substr(i, 2) == "\xE2\x80" &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 end a line in older JavaScript string literals.
      append_unicode_escape(out, text[i + 2] == '\xA8' ? 0x2028u : 0x2029u);
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace quillora
