/*
 * Converts between UTF-8 bytes and code points. The decoder tracks how many continuation bytes a
 * sequence needs and has seen, and the range the next byte must lie in. The encoder checks
 * nothing, so its input should be scalar values, which decode_utf8 guarantees.
 */
#include "url/code_points.h"

namespace quillora::url::detail {

// The decoder of the Encoding Standard: a sequence stops at the first byte
// that cannot continue it, and that byte is read again as a fresh start.
std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (byte <= 0x7F) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1Fu;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // Narrower ranges for the second byte: after E0 they shut out overlong forms, after ED the
        // surrogates from U+D800.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0x0Fu;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // Likewise, F0 needs at least 90 to avoid an overlong form, and F4 at most 8F to stay
        // within U+10FFFF.
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x07u;
      } else {
        out.push_back(kReplacementCharacter);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_back(kReplacementCharacter);
      // `i` is at least 1 here, since a lead byte came before. E2 82 41 thus gives U+FFFD and then
      // "A".
      --i;  // read this byte again as the start of a sequence
      continue;
    }
    // The narrowed range holds for the second byte only.
    lower = 0x80;
    upper = 0xBF;
    // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3Fu);
    if (++seen == needed) {
      out.push_back(code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  // Input that ends inside a sequence yields one U+FFFD for it.
  if (needed != 0) out.push_back(kReplacementCharacter);
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) append_utf8(out, c);
  return out;
}

}  // namespace quillora::url::detail
