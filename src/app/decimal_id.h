// A number above 0 that the program writes in decimal and reads back: a
// notification's click target, the id in a conversation window's label.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// The decimal digits of a number above 0, as the program writes them (no
// sign, no leading zero, no space); nullopt otherwise.
std::optional<std::uint64_t> decode_positive_target(std::string_view target);

}  // namespace quillora
