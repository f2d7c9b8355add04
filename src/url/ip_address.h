// IPv4 and IPv6 host addresses: parsing and serialization.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// True when the last label of an ASCII domain (ignoring one trailing dot) is
// a number, which makes the domain an IPv4 address or a failure.
bool ends_in_a_number(std::string_view domain);

// Dotted, hex, octal and shortened forms ("0x7f.1", "127.1", "2130706433").
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);

// The text between the brackets of an IPv6 host.
std::optional<Ipv6Address> parse_ipv6(std::u32string_view input);
// Lower-case hex, longest run of two or more zero pieces shortened to "::".
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace quillora::url::detail
