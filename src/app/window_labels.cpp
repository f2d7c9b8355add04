/*
 * Writes a conversation's id into its window label and reads it back: 42 becomes "conv-42", while
 * "main" lacks the prefix and gives nullopt.
 */
#include "app/window_labels.h"

#include "app/decimal_id.h"

namespace quillora {
namespace {

constexpr std::string_view kConversationPrefix = "conv-";

}  // namespace

std::string conversation_label(std::uint64_t id) {
  return std::string(kConversationPrefix) + std::to_string(id);
}

std::optional<std::uint64_t> conversation_of_label(std::string_view label) {
  if (!label.starts_with(kConversationPrefix)) return std::nullopt;
  return decode_positive_target(label.substr(kConversationPrefix.size()));
}

}  // namespace quillora
