// The percent-encode sets of URLs and percent-encoding and -decoding.
#pragma once

#include <string>
#include <string_view>

namespace quillora::url::detail {

// Each set includes the one before it, except kSpecialQuery and kPath, which
// both extend kQuery.
enum class EncodeSet {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kFormUrlencoded,
};

bool in_encode_set(char32_t c, EncodeSet set);

// UTF-8 percent-encodes `c` with `set` and appends the result.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);

// Percent-decodes bytes: "%" and two hex digits become that byte, everything
// else stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace quillora::url::detail
