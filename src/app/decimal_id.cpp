/*
 * Reads a positive decimal id strictly, so that each number has one accepted spelling.
 */
#include "app/decimal_id.h"

#include <charconv>

namespace quillora {

std::optional<std::uint64_t> decode_positive_target(std::string_view target) {
  if (target.empty() || target.front() < '1' || target.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(target.data(), target.data() + target.size(), value);
  // Overflow sets `error`; trailing text, as in "12a", leaves `end` short.
  if (error != std::errc() || end != target.data() + target.size()) return std::nullopt;
  return value;
}

}  // namespace quillora
