// The labels that name the program's windows: the main window's, and a
// conversation window's, which carries its conversation's id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

inline constexpr std::string_view kMainLabel = "main";

// "conv-" and the id in decimal.
std::string conversation_label(std::uint64_t id);

// The conversation of a label that conversation_label wrote; nullopt for
// any other label (the main window's among them) and for id 0.
std::optional<std::uint64_t> conversation_of_label(std::string_view label);

}  // namespace quillora
