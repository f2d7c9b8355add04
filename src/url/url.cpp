// Temporary entry points; the full parser follows.
#include "url/url.h"

namespace quillora::url {

bool Url::is_special() const {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}
std::string Url::href() const { return {}; }
std::string Url::origin() const { return "null"; }
std::string Url::protocol() const { return scheme + ":"; }
std::string Url::host_port() const { return host; }
std::string Url::pathname() const { return {}; }
std::string Url::search() const { return query ? "?" + *query : std::string(); }
std::string Url::hash() const { return fragment ? "#" + *fragment : std::string(); }

std::optional<Url> parse(std::string_view, const Url*) { return std::nullopt; }
std::optional<Url> parse(std::string_view input, std::string_view base) {
  auto b = parse(base, nullptr);
  if (!b) return std::nullopt;
  return parse(input, &*b);
}
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view) {
  return {};
}

}  // namespace quillora::url
