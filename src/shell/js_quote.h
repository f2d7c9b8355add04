// Quoting of texts placed inside the scripts that the shell evaluates in pages.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

// A double-quoted literal that is both valid JSON and a valid JavaScript
// string literal, evaluating to exactly `text`. `text` is UTF-8; each invalid
// sequence in it becomes U+FFFD so that the literal is always well formed.
std::string js_quote(std::string_view text);

}  // namespace quillora
