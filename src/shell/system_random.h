// The operating system's random source, for nonces and secrets.
#pragma once

#include <cstdint>

namespace quillora {

// 64 bits from the operating system's random source (never a seeded generator).
std::uint64_t system_random_u64();

}  // namespace quillora
