#include "app/url_rules.h"

#include <charconv>

#include "build_config.h"

namespace quillora {

UrlPolicy make_url_policy(std::string service_host, std::string asset_scheme) {
  UrlPolicy policy;
  policy.service_host = service_host;
  for (const char* host : build::kWhatsappHosts) policy.whatsapp_hosts.emplace_back(host);
  policy.popup_domains.push_back(std::move(service_host));
  for (const char* domain : build::kPopupDomains) policy.popup_domains.emplace_back(domain);
  policy.in_place_schemes = {"about", "asset", "blob", "data", "javascript"};
  if (!asset_scheme.empty()) policy.in_place_schemes.push_back(std::move(asset_scheme));
  return policy;
}

std::string_view host_without_trailing_dot(const url::Url& u) {
  std::string_view host = u.host;
  if (host.size() > 1 && host.ends_with('.')) host.remove_suffix(1);
  return host;
}

bool host_matches(const url::Url& u, std::string_view domain) {
  if (!u.has_host()) return false;
  const std::string_view host = host_without_trailing_dot(u);
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

bool opens_outside(const UrlPolicy& policy, const url::Url& u) {
  if (u.scheme == "http" || u.scheme == "https") {
    for (const auto& host : policy.whatsapp_hosts)
      if (host_matches(u, host)) return true;
    return false;
  }
  for (const auto& scheme : policy.in_place_schemes)
    if (u.scheme == scheme) return false;
  return true;
}

std::optional<std::uint64_t> conversation_id_from_url(const url::Url& u,
                                                      std::string_view service_host) {
  if (!u.has_host() || host_without_trailing_dot(u) != service_host) return std::nullopt;
  if (u.has_opaque_path || u.path.size() != 3) return std::nullopt;
  if (u.path[0] != "admin" || u.path[1] != "conversations") return std::nullopt;
  const auto id = parse_decimal_u64(u.path[2]);
  if (!id || *id == 0) return std::nullopt;
  return id;
}

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string conversation_address(std::string_view origin, std::uint64_t id) {
  return std::string(origin) + std::string(kConversationListPath) + "/" + std::to_string(id);
}

}  // namespace quillora
