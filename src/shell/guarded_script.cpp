#include "shell/guarded_script.h"

#include "shell/js_quote.h"

namespace quillora::shell {
namespace {

// `window`, `window.top` and `location` are unforgeable: a page cannot
// redefine them. The script runs in a function of its own, after a line
// break, so that its text cannot reach into the check.
std::string guarded(std::string_view check, std::string_view script) {
  std::string out = "(() => {\nif (!(";
  out += check;
  out += ")) return;\n";
  out += script;
  out += "\n})();";
  return out;
}

}  // namespace

std::string top_frame_script(std::string_view script) {
  return guarded("window === window.top", script);
}

std::string origin_guarded_script(std::string_view origin, std::string_view script) {
  return guarded("window === window.top && location.origin === " + js_quote(origin), script);
}

}  // namespace quillora::shell
