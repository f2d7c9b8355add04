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

std::string only_in_documents_of(std::string_view origin, std::string_view script) {
  if (origin.empty()) return {};
  return guarded(
      "window === window.top && !window.opener && location.origin === " + js_quote(origin), script);
}

std::optional<std::string> document_origin(std::string_view address) {
  const auto parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  // http(s) and the like, and a blob: address of one of them.
  if (auto origin = parsed->origin(); origin != "null") return origin;
  // A scheme that is not special yet names its host: the engines serialise
  // it as they do a special one's (it has no default port to drop).
  if (parsed->host.empty()) return std::nullopt;
  return parsed->scheme + "://" + parsed->host_port();
}

std::optional<std::string> script_for_document(std::string_view document_address,
                                               std::string_view script) {
  const auto origin = document_origin(document_address);
  if (!origin) return std::nullopt;
  return origin_guarded_script(*origin, script);
}

}  // namespace quillora::shell
