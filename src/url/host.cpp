#include "url/host.h"

#include <idn2.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "url/code_points.h"
#include "url/ip_address.h"
#include "url/percent_encoding.h"

namespace quillora::url::detail {
namespace {

bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case U'\0':
    case U'\t':
    case U'\n':
    case U'\r':
    case U' ':
    case U'#':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'@':
    case U'[':
    case U'\\':
    case U']':
    case U'^':
    case U'|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

bool starts_with_xn(std::u32string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == U'x' && ascii_lower(label[1]) == U'n' &&
         label[2] == U'-' && label[3] == U'-';
}

// An ASCII domain with no "xn--" label needs no UTS #46 work beyond lower-casing.
bool is_plain_ascii_domain(std::u32string_view domain) {
  for (char32_t c : domain) {
    if (c > 0x7F) return false;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = domain.find(U'.', start);
    if (starts_with_xn(domain.substr(start, dot - start))) return false;
    if (dot == std::u32string_view::npos) return true;
    start = dot + 1;
  }
}

// The characters for which transitional and non-transitional UTS #46
// processing differ.
bool has_deviation_character(std::u32string_view domain) {
  return std::any_of(domain.begin(), domain.end(), [](char32_t c) {
    return c == 0x00DF || c == 0x03C2 || c == 0x200C || c == 0x200D;
  });
}

int idna_call(const std::string& utf8, int flags, std::string& out) {
  char* output = nullptr;
  const int rc = idn2_to_ascii_8z(utf8.c_str(), &output, flags);
  const std::unique_ptr<char, decltype(&idn2_free)> owner(output, &idn2_free);
  if (rc == IDN2_OK && output != nullptr) out = output;
  return output == nullptr && rc == IDN2_OK ? IDN2_MALLOC : rc;
}

// libidn2 in non-transitional mode also applies the IDNA2008 repertoire,
// which refuses symbols UTS #46 accepts (U+2603 and the like). Transitional
// mode applies the UTS #46 repertoire, and when no deviation character is
// present both modes map identically, so it stands in for the second try.
int idna_to_ascii(std::u32string_view domain, std::string& out) {
  const std::string utf8 = encode_utf8(domain);
  int rc = idna_call(utf8, IDN2_NONTRANSITIONAL, out);
  if (rc == IDN2_DISALLOWED && !has_deviation_character(domain)) {
    rc = idna_call(utf8, IDN2_TRANSITIONAL, out);
  }
  return rc;
}

bool is_label_separator(char32_t c) {
  return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61;
}

// URLs set no limit on the length of a domain, while libidn2 refuses more
// than 255 bytes; converting each label on its own lifts that limit.
int idna_to_ascii_by_label(std::u32string_view domain, std::string& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= domain.size(); ++i) {
    if (i < domain.size() && !is_label_separator(domain[i])) continue;
    const std::u32string_view label = domain.substr(start, i - start);
    std::string ascii;
    if (is_plain_ascii_domain(label)) {
      for (char32_t c : label) ascii.push_back(static_cast<char>(ascii_lower(c)));
    } else {
      const int rc = idna_to_ascii(label, ascii);
      if (rc != IDN2_OK) return rc;
    }
    out += ascii;
    if (i < domain.size()) out.push_back('.');
    start = i + 1;
  }
  return IDN2_OK;
}

std::optional<ParsedHost> parse_opaque_host(std::u32string_view input) {
  ParsedHost host;
  for (char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
    append_percent_encoded(host.serialized, c, EncodeSet::kC0Control);
  }
  host.kind = host.serialized.empty() ? HostKind::kEmpty : HostKind::kOpaque;
  return host;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::u32string_view domain) {
  std::string result;
  if (is_plain_ascii_domain(domain)) {
    for (char32_t c : domain) result.push_back(static_cast<char>(ascii_lower(c)));
  } else {
    // A NUL would end the C string early; it is never allowed in a domain.
    if (domain.find(U'\0') != std::u32string_view::npos) return std::nullopt;
    int rc = idna_to_ascii(domain, result);
    if (rc == IDN2_TOO_BIG_DOMAIN) rc = idna_to_ascii_by_label(domain, result);
    if (rc != IDN2_OK) return std::nullopt;
  }
  if (result.empty()) return std::nullopt;
  return result;
}

std::optional<ParsedHost> parse_host(std::u32string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == U'[') {
    if (input.size() < 2 || input.back() != U']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    // Appended, not "[" + string: GCC 12 warns falsely (-Wrestrict) on that at -O2.
    std::string text = "[";
    text += serialize_ipv6(*address);
    text += ']';
    return ParsedHost{HostKind::kIPv6, std::move(text)};
  }
  if (is_opaque) return parse_opaque_host(input);

  const std::u32string domain = decode_utf8(percent_decode(encode_utf8(input)));
  const auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  for (char c : *ascii_domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::kIPv4, serialize_ipv4(*address)};
  }
  return ParsedHost{HostKind::kDomain, *ascii_domain};
}

}  // namespace quillora::url::detail
