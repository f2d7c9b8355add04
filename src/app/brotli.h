// Brotli (RFC 7932) decompression of embedded assets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The decompressed bytes, or nullopt when `compressed` is not a whole,
// valid Brotli stream.
std::optional<std::string> brotli_decompress(std::string_view compressed);

}  // namespace quillora
