// A URL parser following the WHATWG URL Standard (https://url.spec.whatwg.org/).
// Any byte string is acceptable input: the result is a URL record or a failure,
// never a crash. Domains are converted to ASCII with UTS #46 (ICU).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora::url {

enum class HostKind { kNone, kDomain, kIPv4, kIPv6, kOpaque, kEmpty };

struct Url {
  std::string scheme;  // lower case, without the trailing ':'
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::kNone;
  std::string host;  // serialized host ("[::1]" for IPv6); empty for kNone and kEmpty
  std::optional<std::uint16_t> port;  // nullopt when absent or the scheme's default
  bool has_opaque_path = false;
  // Segments; a single element holding the opaque path when has_opaque_path.
  std::vector<std::string> path;
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'

  bool has_host() const { return host_kind != HostKind::kNone; }
  bool is_special() const;

  std::string href() const;       // the URL serializer
  std::string origin() const;     // ASCII serialization of the origin, "null" for opaque origins
  std::string protocol() const;   // scheme + ":"
  std::string host_port() const;  // the "host" getter: host and, when present, ":" port
  std::string pathname() const;   // the path serializer
  std::string search() const;     // "" or "?" + query
  std::string hash() const;       // "" or "#" + fragment
};

// Parses `input` against the optional `base`.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// Parses `base` first, then `input` against it; nullopt when either fails.
std::optional<Url> parse(std::string_view input, std::string_view base);

// The application/x-www-form-urlencoded parser: name/value pairs in order.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input);

// Scheme, host and port alike, compared on the records rather than on
// origin(): an address of a scheme that is not special (the local asset
// origin's) has an opaque origin, yet names its host. An address without a
// host has no origin to share.
bool same_origin(const Url& a, const Url& b);

// Every byte of `bytes` percent-encoded ("%" and two upper-case hex digits)
// except the unreserved characters (letters, digits, "-", ".", "_", "~")
// and those in `keep`: text that must come back byte for byte from one
// component, such as a query value or a file path.
std::string percent_encode(std::string_view bytes, std::string_view keep = {});

}  // namespace quillora::url
