#include "shell/guarded_script.h"

#include "shell/js_quote.h"
#include "url/url.h"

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

std::optional<std::string> document_origin(std::string_view address) {
  const auto parsed = url::parse(address);
  // The parser already drops a special scheme's default port.
  if (!parsed || parsed->host.empty()) return std::nullopt;
  std::string origin = parsed->scheme + "://" + parsed->host;
  if (parsed->port) origin += ":" + std::to_string(*parsed->port);
  return origin;
}

std::optional<std::string> script_for_document(std::string_view document_address,
                                               std::string_view script) {
  const auto origin = document_origin(document_address);
  if (!origin) return std::nullopt;
  return origin_guarded_script(*origin, script);
}

}  // namespace quillora::shell
