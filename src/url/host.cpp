/*
 * Turns the host text of a URL into its kind and serialized form. Bracketed text goes to the IPv6
 * parser, the host of a non-special URL is only percent-encoded, and the rest is percent-decoded,
 * converted to ASCII, checked for forbidden characters and read as IPv4 when its last label is a
 * number. Decoding and mapping can themselves produce dots, digits or delimiters, so the later
 * checks must run on the final ASCII text.
 */
#include "url/host.h"

#include <utility>

#include "url/code_points.h"
#include "url/idna.h"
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
  // The host has been percent-decoded once by now, so a remaining '%' is plain text: "%2541"
  // decodes to "%41" and is refused here, not decoded a second time.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

bool starts_with_xn(std::u32string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == U'x' && ascii_lower(label[1]) == U'n' &&
         label[2] == U'-' && label[3] == U'-';
}

bool is_ascii(std::u32string_view domain) {
  for (char32_t c : domain) {
    if (c > 0x7F) return false;
  }
  return true;
}

bool has_xn_label(std::u32string_view domain) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = domain.find(U'.', start);
    // For the last label dot is npos, which makes the count huge; substr clamps it to the end of
    // the domain.
    if (starts_with_xn(domain.substr(start, dot - start))) return true;
    if (dot == std::u32string_view::npos) return false;
    start = dot + 1;
  }
}

std::optional<ParsedHost> parse_opaque_host(std::u32string_view input) {
  ParsedHost host;
  for (char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
    append_percent_encoded(host.serialized, c, EncodeSet::kC0Control);
  }
  // An empty host succeeds here, while on the domain path domain_to_ascii() returns nullopt for
  // it.
  host.kind = host.serialized.empty() ? HostKind::kEmpty : HostKind::kOpaque;
  return host;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::u32string_view domain) {
  const bool ascii = is_ascii(domain);
  if (!ascii || has_xn_label(domain)) {
    auto converted = idna_to_ascii(encode_utf8(domain));
    // An ASCII domain that UTS #46 refuses (an "xn--" label that is no valid
    // Punycode, or decodes to something disallowed) still passes, lower-cased:
    // such hosts are on the web, and browsers have always reached them. The
    // forbidden-code-point check of the host parser still follows.
    if (converted || !ascii) return converted;
  }
  std::string result;
  // The narrowing loses nothing, because a domain with a code point above 0x7F has already
  // returned.
  for (char32_t c : domain) result.push_back(static_cast<char>(ascii_lower(c)));
  if (result.empty()) return std::nullopt;
  return result;
}

std::optional<ParsedHost> parse_host(std::u32string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == U'[') {
    if (input.size() < 2 || input.back() != U']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "[" + string.
    std::string serialized = "[";
    serialized += serialize_ipv6(*address);
    serialized += ']';
    return ParsedHost{HostKind::kIPv6, std::move(serialized)};
  }
  if (is_opaque) return parse_opaque_host(input);

  const std::u32string domain = decode_utf8(percent_decode(encode_utf8(input)));
  const auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  for (char c : *ascii_domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // From here the host can no longer be a domain: "foo.0x" ends in a number, parse_ipv4() refuses
  // "foo", and the parse fails.
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::kIPv4, serialize_ipv4(*address)};
  }
  return ParsedHost{HostKind::kDomain, *ascii_domain};
}

}  // namespace quillora::url::detail
