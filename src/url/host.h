// The host parser: domains (to ASCII through UTS #46), IPv4, IPv6 and the
// opaque hosts of non-special URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace quillora::url::detail {

struct ParsedHost {
  HostKind kind = HostKind::kNone;
  std::string serialized;
};

// `input` is the host as written (still percent-encoded); `is_opaque` is true
// for non-special URLs. nullopt means the URL fails to parse.
std::optional<ParsedHost> parse_host(std::u32string_view input, bool is_opaque);

// UTS #46 ToASCII with the settings URLs use (non-transitional, CheckBidi and
// CheckJoiners on, CheckHyphens, STD3 rules and DNS length checks off).
std::optional<std::string> domain_to_ascii(std::u32string_view domain);

}  // namespace quillora::url::detail
