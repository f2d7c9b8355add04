/*
 * Turns a request path into a response by finding an asset in the store, decompressing it and
 * typing it by the path that matched. HTML also gets a content security policy built for that one
 * response: fresh nonces are written into the body, and the same values go into the policy
 * together with the store's script hashes. Body and policy therefore belong together and can't be
 * reused apart.
 */
#include "app/asset_server.h"

#include <vector>

#include "app/brotli.h"
#include "app/content_policy.h"

namespace quillora {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The store entry for a request path, following the lookup order.
const std::pair<const std::string, std::string>* find_asset(const AssetStore& store,
                                                            std::string_view request_path) {
  if (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  const std::string name = request_path.empty() ? "index.html" : std::string(request_path);
  // For "/help" this tries "/help", "/help.html", "/help/index.html" and then "/index.html", so an
  // unknown path gets the start page rather than an error.
  for (const std::string& candidate :
       {"/" + name, "/" + name + ".html", "/" + name + "/index.html", std::string("/index.html")}) {
    if (auto it = store.assets.find(candidate); it != store.assets.end()) return &*it;
  }
  return nullptr;
}

// Replaces every occurrence of `token` in `document` by a fresh nonce and
// returns the matching 'nonce-…' sources, in document order.
std::vector<std::string> write_nonces(std::string& document, std::string_view token,
                                      const NonceSource& nonce) {
  std::vector<std::string> sources;
  for (size_t at = document.find(token); at != std::string::npos;) {
    // Each occurrence gets a nonce of its own: two tokens given 7 and 12 yield 'nonce-7' and
    // 'nonce-12'. The search resumes after the inserted digits.
    const std::string value = std::to_string(nonce());
    document.replace(at, token.size(), value);
    sources.push_back("'nonce-" + value + "'");
    at = document.find(token, at + value.size());
  }
  return sources;
}

}  // namespace

std::string base_content_policy(std::string_view service_origin) {
  // Nothing may frame the program's pages, move their base or send their
  // forms anywhere.
  return "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
         "script-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'; "
         "connect-src " +
         std::string(service_origin);
}

std::string content_type_for(std::string_view path) {
  if (ends_with(path, ".html")) return "text/html";
  if (ends_with(path, ".js")) return "text/javascript";
  if (ends_with(path, ".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

shell::AssetResponse serve_from_store(const AssetStore& store, std::string_view request_path,
                                      std::string_view base_policy, const NonceSource& nonce) {
  shell::AssetResponse response;
  const auto* asset = find_asset(store, request_path);
  if (!asset) {
    // Only a store without a start page gets here; the program's always has one.
    response.content_type = "text/plain";
    return response;
  }
  const std::string& path = asset->first;
  // Typed by the asset found, not by the request: "/help" answered from "/help.html" must count as
  // HTML to get its policy.
  response.content_type = content_type_for(path);
  // An asset that fails to decompress is served with an empty body.
  response.body = brotli_decompress(asset->second).value_or(std::string());
  if (!ends_with(path, ".html")) return response;

  ContentPolicy policy(base_policy);
  std::vector<std::string> script_sources = write_nonces(response.body, kScriptNonceToken, nonce);
  script_sources.insert(script_sources.end(), store.global_script_hashes.begin(),
                        store.global_script_hashes.end());
  // Keyed by the stored path, so a page reached through a fallback still gets its own hashes.
  if (auto page = store.page_script_hashes.find(path); page != store.page_script_hashes.end())
    script_sources.insert(script_sources.end(), page->second.begin(), page->second.end());
  policy.add_sources("script-src", script_sources);
  // This also rewrites the body, so it has to run before the response is returned.
  policy.add_sources("style-src", write_nonces(response.body, kStyleNonceToken, nonce));
  response.content_security_policy = policy.text();
  return response;
}

}  // namespace quillora
