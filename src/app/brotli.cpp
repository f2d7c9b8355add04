/*
 * Decompresses one complete Brotli stream held in memory, passing the output through a fixed
 * buffer into a growing string. The result is all or nothing: output gathered before a failure is
 * discarded.
 */
#include "app/brotli.h"

#include <brotli/decode.h>

#include <cstdint>
#include <memory>

namespace quillora {

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  std::string out;
  auto next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  size_t available_in = compressed.size();
  std::uint8_t buffer[16384];
  for (;;) {
    // The decoder advances next_in and available_in across rounds, while the output side starts
    // afresh each time. An output of 40000 bytes needs at least three rounds.
    std::uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return std::nullopt;  // bytes after the stream's end
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      // All input was given at the start, so a request for more means the stream is incomplete;
      // empty input ends here too.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace quillora
