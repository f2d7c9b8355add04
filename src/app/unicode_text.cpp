#include "app/unicode_text.h"

#include <unicode/uchar.h>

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

namespace {

// The classes of the rules of extended grapheme clusters that matter here,
// read from the general category and the code charts (the library links
// the categories, not the cluster-break table).
enum class Cluster {
  kOther,
  kControl,
  kExtend,
  kSpacingMark,
  kZwj,
  kRegional,
  kL,
  kV,
  kT,
  kLV,
  kLVT
};

Cluster cluster_class(char32_t c) {
  if (c == kIllFormed) return Cluster::kOther;
  if (c == 0x200D) return Cluster::kZwj;
  if (c >= 0x1F1E6 && c <= 0x1F1FF) return Cluster::kRegional;
  if (c >= 0x1100 && c <= 0x115F) return Cluster::kL;
  if (c >= 0xA960 && c <= 0xA97C) return Cluster::kL;
  if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Cluster::kV;
  if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Cluster::kT;
  if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 == 0 ? Cluster::kLV : Cluster::kLVT;
  // Emoji skin tones, the zero-width non-joiner and the tag characters of
  // flags extend what they follow.
  if ((c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x200C || (c >= 0xE0020 && c <= 0xE007F))
    return Cluster::kExtend;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
      return Cluster::kExtend;
    case U_COMBINING_SPACING_MARK:
      return Cluster::kSpacingMark;
    case U_CONTROL_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_FORMAT_CHAR:
      return Cluster::kControl;
    default:
      return Cluster::kOther;
  }
}

// Whether `before` and `after` stay in one user-perceived character;
// `regional_run`: how many regional indicators end the text up to and
// including `before`.
bool joined(char32_t before, char32_t after, std::size_t regional_run) {
  const Cluster b = cluster_class(before);
  const Cluster a = cluster_class(after);
  if (before == U'\r' && after == U'\n') return true;
  if (b == Cluster::kControl || a == Cluster::kControl) return false;
  if (b == Cluster::kL &&
      (a == Cluster::kL || a == Cluster::kV || a == Cluster::kLV || a == Cluster::kLVT))
    return true;
  if ((b == Cluster::kLV || b == Cluster::kV) && (a == Cluster::kV || a == Cluster::kT))
    return true;
  if ((b == Cluster::kLVT || b == Cluster::kT) && a == Cluster::kT) return true;
  if (a == Cluster::kExtend || a == Cluster::kZwj || a == Cluster::kSpacingMark) return true;
  // An emoji sequence: what a joiner joins stays with it.
  if (b == Cluster::kZwj) return true;
  if (b == Cluster::kRegional && a == Cluster::kRegional) return regional_run % 2 == 1;
  return false;
}

}  // namespace

std::vector<std::string_view> grapheme_clusters(std::string_view text) {
  std::vector<std::string_view> clusters;
  std::size_t start = 0;
  std::size_t at = 0;
  char32_t before = kIllFormed;
  std::size_t regional_run = 0;
  while (at < text.size()) {
    const Decoded d = decode(text.substr(at));
    if (at > start && !joined(before, d.value, regional_run)) {
      clusters.push_back(text.substr(start, at - start));
      start = at;
    }
    regional_run = cluster_class(d.value) == Cluster::kRegional ? regional_run + 1 : 0;
    before = d.value;
    at += d.length;
  }
  if (at > start) clusters.push_back(text.substr(start, at - start));
  return clusters;
}

std::string shorten_in_middle(std::string_view text, std::size_t max_chars,
                              std::size_t tail_chars) {
  const auto clusters = grapheme_clusters(text);
  if (clusters.size() <= max_chars) return std::string(text);
  const std::size_t head_chars = max_chars - 1 - tail_chars;
  std::string out;
  for (std::size_t i = 0; i < head_chars; ++i) out += clusters[i];
  out += "\u2026";
  for (std::size_t i = clusters.size() - tail_chars; i < clusters.size(); ++i) out += clusters[i];
  return out;
}

}  // namespace quillora
