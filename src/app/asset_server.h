// The local asset server: answers a request path of the local asset origin
// from an asset store, with the content security policy on HTML responses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/asset_store.h"
#include "shell/app.h"

namespace quillora {

// Tokens in an HTML asset that each response replaces with a fresh nonce.
inline constexpr std::string_view kScriptNonceToken = "__QUILLORA_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceToken = "__QUILLORA_STYLE_NONCE__";

// A source of nonces: a random 64-bit unsigned integer per call.
using NonceSource = std::function<std::uint64_t()>;

// The configured policy of local pages, before nonces and hashes.
std::string base_content_policy(std::string_view service_origin);

// The content type that a path's extension gives.
std::string content_type_for(std::string_view path);

// Serves `request_path` ("/", "/start.js", "index.html", …) from `store`:
// the path without its leading "/", then with ".html", then with
// "/index.html", finally "index.html". HTML responses carry `base_policy`
// extended by the nonces written into the document and the store's hashes.
shell::AssetResponse serve_from_store(const AssetStore& store, std::string_view request_path,
                                      std::string_view base_policy, const NonceSource& nonce);

}  // namespace quillora
