#include "url/percent_encoding.h"

#include "url/code_points.h"

namespace quillora::url::detail {
namespace {

bool in_any(char32_t c, std::u32string_view members) {
  return members.find(c) != std::u32string_view::npos;
}

}  // namespace

bool in_encode_set(char32_t c, EncodeSet set) {
  switch (set) {
    case EncodeSet::kC0Control:
      return c <= 0x1F || c > 0x7E;
    case EncodeSet::kFragment:
      return in_encode_set(c, EncodeSet::kC0Control) || in_any(c, U" \"<>`");
    case EncodeSet::kQuery:
      return in_encode_set(c, EncodeSet::kC0Control) || in_any(c, U" \"#<>");
    case EncodeSet::kSpecialQuery:
      return in_encode_set(c, EncodeSet::kQuery) || c == U'\'';
    case EncodeSet::kPath:
      return in_encode_set(c, EncodeSet::kQuery) || in_any(c, U"?^`{}");
    case EncodeSet::kUserinfo:
      return in_encode_set(c, EncodeSet::kPath) || in_any(c, U"/:;=@[\\]|");
    case EncodeSet::kComponent:
      return in_encode_set(c, EncodeSet::kUserinfo) || in_any(c, U"$%&+,");
    case EncodeSet::kFormUrlencoded:
      return in_encode_set(c, EncodeSet::kComponent) || in_any(c, U"!'()~");
  }
  return true;
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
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
    const auto high = i + 1 < input.size() ? static_cast<unsigned char>(input[i + 1]) : 0;
    const auto low = i + 2 < input.size() ? static_cast<unsigned char>(input[i + 2]) : 0;
    if (c == '%' && is_ascii_hex_digit(high) && is_ascii_hex_digit(low)) {
      out.push_back(static_cast<char>(hex_value(high) * 16 + hex_value(low)));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace quillora::url::detail
