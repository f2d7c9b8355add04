#include "app/permissions.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/error_page.h"
#include "permissions_grant.h"
#include "url/url.h"

namespace quillora {
namespace {

using nlohmann::json;

constexpr std::string_view kOriginToken = "__QUILLORA_SERVICE_ORIGIN__";

// Window label patterns: a text matched exactly, or a prefix ended by '*'.
bool valid_label_pattern(std::string_view pattern) {
  const auto star = pattern.find('*');
  return !pattern.empty() && (star == std::string_view::npos || star == pattern.size() - 1);
}

bool label_matches(std::string_view pattern, std::string_view label) {
  if (pattern.ends_with('*')) return label.starts_with(pattern.substr(0, pattern.size() - 1));
  return label == pattern;
}

std::vector<std::string> strings_of(const json& value, std::string_view what) {
  if (!value.is_array()) throw std::invalid_argument(std::string(what) + " must be a list");
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string())
      throw std::invalid_argument(std::string(what) + " must hold only strings");
    out.push_back(item.get<std::string>());
  }
  return out;
}

struct CatalogueEntry {
  std::vector<std::string> allow, deny;
};

std::map<std::string, CatalogueEntry> read_catalogue(const json& catalogue) {
  if (!catalogue.is_object()) throw std::invalid_argument("the catalogue must be an object");
  std::map<std::string, CatalogueEntry> out;
  for (const auto& [name, entry] : catalogue.items()) {
    if (!entry.is_object())
      throw std::invalid_argument("permission " + name + " must be an object");
    CatalogueEntry e;
    if (entry.contains("allow")) e.allow = strings_of(entry["allow"], "allow of " + name);
    if (entry.contains("deny")) e.deny = strings_of(entry["deny"], "deny of " + name);
    out.emplace(name, std::move(e));
  }
  return out;
}

std::vector<PermissionRow> resolve_grant(const json& grant,
                                         const std::map<std::string, CatalogueEntry>& catalogue,
                                         std::string_view service_origin) {
  if (!grant.is_object()) throw std::invalid_argument("a grant must be an object");
  const auto windows = strings_of(grant.value("windows", json::array()), "windows");
  for (const auto& w : windows)
    if (!valid_label_pattern(w)) throw std::invalid_argument("bad window label pattern " + w);
  const auto local = grant.value("local", json(false));
  if (!local.is_boolean()) throw std::invalid_argument("local must be true or false");

  // Calling contexts: the local asset origin, then each remote pattern.
  std::vector<std::optional<std::string>> contexts;
  if (local.get<bool>()) contexts.emplace_back(std::nullopt);
  for (auto pattern : strings_of(grant.value("remote", json::array()), "remote")) {
    if (const auto at = pattern.find(kOriginToken); at != std::string::npos)
      pattern.replace(at, kOriginToken.size(), service_origin);
    contexts.emplace_back(std::move(pattern));
  }

  std::vector<PermissionRow> rows;
  for (const auto& name : strings_of(grant.at("permissions"), "permissions")) {
    const auto entry = catalogue.find(name);
    if (entry == catalogue.end()) throw std::invalid_argument("unknown permission " + name);
    for (const auto& [commands, allow] :
         {std::pair{&entry->second.allow, true}, std::pair{&entry->second.deny, false}}) {
      for (const auto& command : *commands) {
        for (const auto& context : contexts) {
          PermissionRow row{command, allow, std::nullopt, {}, windows};
          if (context) {
            row.remote = RemotePattern::parse(*context);
            if (!row.remote) throw std::invalid_argument("unsupported remote pattern " + *context);
            row.remote_text = *context;
          }
          rows.push_back(std::move(row));
        }
      }
    }
  }
  return rows;
}

}  // namespace

shell::Expected<Permissions> Permissions::resolve(std::string_view grant_json,
                                                  std::string_view service_origin,
                                                  std::string_view asset_origin) {
  auto asset = url::parse(asset_origin);
  if (!asset || !asset->has_host())
    return shell::Error{"bad local asset origin " + std::string(asset_origin)};
  try {
    const json document = json::parse(grant_json);
    const auto catalogue = read_catalogue(document.at("catalogue"));
    std::vector<PermissionRow> rows;
    const auto& grants = document.at("grants");
    if (!grants.is_array()) throw std::invalid_argument("grants must be a list");
    for (const auto& grant : grants) {
      auto resolved = resolve_grant(grant, catalogue, service_origin);
      std::move(resolved.begin(), resolved.end(), std::back_inserter(rows));
    }
    return Permissions(std::move(*asset), std::move(rows));
  } catch (const std::exception& e) {
    return shell::Error{std::string("bad command grant: ") + e.what()};
  }
}

shell::Expected<Permissions> Permissions::built_in(std::string_view service_origin,
                                                   std::string_view asset_origin) {
  return resolve(build::kPermissionsGrant, service_origin, asset_origin);
}

bool Permissions::check(std::string_view command, std::string_view page_url,
                        std::string_view window_label) const {
  const auto page = url::parse(page_url);
  if (!page) return false;
  // The error page stands in for a page of the service but is none: it
  // sends nothing.
  if (is_error_page(*page, asset_origin_)) return false;
  bool allowed = false;
  for (const auto& row : rows_) {
    if (row.command != command) continue;
    const bool context =
        row.remote ? row.remote->matches(*page) : url::same_origin(*page, asset_origin_);
    if (!context) continue;
    const bool window = std::any_of(row.windows.begin(), row.windows.end(),
                                    [&](const auto& p) { return label_matches(p, window_label); });
    if (!window) continue;
    if (!row.allow) return false;  // a matching denial overrides every grant
    allowed = true;
  }
  return allowed;
}

}  // namespace quillora
