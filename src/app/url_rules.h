// The URL rules on which the navigation policy and the announcement rest:
// which host a URL belongs to, which addresses go to the system, and which
// address names one conversation of the service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace quillora {

// The fixed lists the rules read; every entry is lower case.
struct UrlPolicy {
  std::string service_host;
  std::vector<std::string> whatsapp_hosts;    // short-link host, main domain
  std::vector<std::string> popup_domains;     // the service host first, then the outside parties
  std::vector<std::string> in_place_schemes;  // never handed to the system
};

// The policy of this build: the service host, the outside parties' domains
// set at build time, and `asset_scheme` (the local asset origin's scheme,
// "quillora") among the in-place schemes.
UrlPolicy make_url_policy(std::string service_host, std::string asset_scheme);

// The URL's host without one trailing dot: "wa.me." names the same host as
// "wa.me" and is read as it everywhere in these rules.
std::string_view host_without_trailing_dot(const url::Url& u);

// True when the URL's host is `domain` or one of its subdomains.
bool host_matches(const url::Url& u, std::string_view domain);

// True when the address is handed to the system rather than shown in a window.
bool opens_outside(const UrlPolicy& policy, const url::Url& u);

// The id of the conversation whose page `u` is (service host exactly, path
// /admin/conversations/<id>); never 0.
std::optional<std::uint64_t> conversation_id_from_url(const url::Url& u,
                                                      std::string_view service_host);

// An unsigned 64-bit decimal: at most one leading '+', then one or more ASCII
// digits and nothing else; nullopt when malformed or above the 64-bit range.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);

// The service's pages that the program opens by itself.
inline constexpr std::string_view kAdminPath = "/admin";
inline constexpr std::string_view kConversationListPath = "/admin/conversations";
// The page of one conversation at `origin`: the list's path, "/" and the id.
std::string conversation_address(std::string_view origin, std::uint64_t id);

}  // namespace quillora
