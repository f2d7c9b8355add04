// Domain to ASCII: UTS #46 ToASCII with the settings URLs use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora::url::detail {

// Non-transitional processing with CheckBidi and CheckJoiners on, and
// CheckHyphens, STD3 rules and DNS length checks off. `domain` is UTF-8.
// nullopt when a label is invalid or the result is empty.
std::optional<std::string> idna_to_ascii(std::string_view domain);

// The Unicode version of the mapping table in use, such as "15.0".
std::string idna_unicode_version();

}  // namespace quillora::url::detail
