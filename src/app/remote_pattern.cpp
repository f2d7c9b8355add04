#include "app/remote_pattern.h"

namespace quillora {
namespace {

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

}  // namespace

std::optional<RemotePattern> RemotePattern::parse(std::string_view pattern) {
  constexpr std::string_view kAnyPath = "/*";
  if (!pattern.ends_with(kAnyPath)) return std::nullopt;
  const std::string_view origin = pattern.substr(0, pattern.size() - kAnyPath.size());
  // Characters with a meaning in the pattern syntax (wildcards, groups,
  // modifiers, escapes) would make this something other than one origin.
  if (origin.find_first_of("*(){}+?\\") != std::string_view::npos) return std::nullopt;
  const auto u = url::parse(origin);
  if (!u || !default_port(u->scheme) || u->host_kind == url::HostKind::kNone || u->host.empty())
    return std::nullopt;
  // Only the serialized origin itself: this also refuses user names, paths,
  // queries, fragments, upper case and a written default port.
  if (u->origin() != origin) return std::nullopt;
  return RemotePattern(u->scheme, u->host, u->port.value_or(*default_port(u->scheme)));
}

bool RemotePattern::matches(const url::Url& u) const {
  if (u.scheme != scheme_ || !u.has_host() || u.host != host_) return false;
  return u.port.value_or(*default_port(u.scheme)) == port_;
}

bool RemotePattern::matches(std::string_view address) const {
  const auto u = url::parse(address);
  return u && matches(*u);
}

}  // namespace quillora
