/*
 * Decides which code points have to be escaped in a URL component and converts between raw text
 * and its "%XX" form. The sets are 128-bit masks computed at compile time, most of them grown from
 * an earlier one, so a character added to one set also reaches the sets derived from it. Encoding
 * looks a code point up in the chosen mask and escapes its UTF-8 bytes; decoding uses no set and
 * works on bytes, so its result need not be valid UTF-8.
 */
#include "url/percent_encoding.h"

#include <cstdint>

#include "url/code_points.h"

namespace quillora::url::detail {
namespace {

// One bit per ASCII code point for each set; everything above U+007E is in
// every set.
struct AsciiSet {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

// Members have to be ASCII, since a byte from 0x80 up would shift by 64 or more. '#' (35) sets bit
// 35 of low, '`' (96) bit 32 of high.
constexpr AsciiSet with(AsciiSet set, std::string_view members) {
  for (char c : members) {
    const auto bit = static_cast<unsigned char>(c);
    if (bit < 64) {
      set.low |= std::uint64_t{1} << bit;
    } else {
      set.high |= std::uint64_t{1} << (bit - 64);
    }
  }
  return set;
}

constexpr AsciiSet kC0ControlSet{0xFFFFFFFFu, std::uint64_t{1} << 63};  // 0x00-0x1F, 0x7F
constexpr AsciiSet kFragmentSet = with(kC0ControlSet, " \"<>`");
// Starts again from the C0 set, so a backtick is escaped in a fragment but not in a query.
constexpr AsciiSet kQuerySet = with(kC0ControlSet, " \"#<>");
constexpr AsciiSet kSpecialQuerySet = with(kQuerySet, "'");
constexpr AsciiSet kPathSet = with(kQuerySet, "?^`{}");
constexpr AsciiSet kUserinfoSet = with(kPathSet, "/:;=@[\\]|");
constexpr AsciiSet kComponentSet = with(kUserinfoSet, "$%&+,");
constexpr AsciiSet kFormUrlencodedSet = with(kComponentSet, "!'()~");

constexpr const AsciiSet& ascii_set(EncodeSet set) {
  switch (set) {
    case EncodeSet::kC0Control:
      return kC0ControlSet;
    case EncodeSet::kFragment:
      return kFragmentSet;
    case EncodeSet::kQuery:
      return kQuerySet;
    case EncodeSet::kSpecialQuery:
      return kSpecialQuerySet;
    case EncodeSet::kPath:
      return kPathSet;
    case EncodeSet::kUserinfo:
      return kUserinfoSet;
    case EncodeSet::kComponent:
      return kComponentSet;
    case EncodeSet::kFormUrlencoded:
      return kFormUrlencodedSet;
  }
  // Reached only by a value outside the enumerators, which gets the widest set.
  return kFormUrlencodedSet;
}

}  // namespace

bool in_encode_set(char32_t c, EncodeSet set) {
  // Has to come first: the shifts below are defined only for code points up to 0x7F.
  if (c > 0x7F) return true;
  const AsciiSet& bits = ascii_set(set);
  return c < 64 ? (bits.low >> c) & 1 : (bits.high >> (c - 64)) & 1;
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    // The cast loses nothing, because a code point outside the set is ASCII.
    out.push_back(static_cast<char>(c));
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  append_utf8(bytes, c);
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // A missing digit becomes 0, which is no hex digit, so a cut-off "%4" at the end is copied as
    // it stands.
    const auto high = i + 1 < input.size() ? static_cast<unsigned char>(input[i + 1]) : 0;
    const auto low = i + 2 < input.size() ? static_cast<unsigned char>(input[i + 2]) : 0;
    if (c == '%' && is_ascii_hex_digit(high) && is_ascii_hex_digit(low)) {
      out.push_back(static_cast<char>(hex_value(high) * 16 + hex_value(low)));
      // Skips the two digits, so output is not decoded again: "%2541" gives "%41".
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace quillora::url::detail
