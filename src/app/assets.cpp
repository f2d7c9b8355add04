/*
 * Binds the generic asset server to the program's embedded store, the service origin set at build
 * time and the system's random source. HTML responses then get this run's error page key in place
 * of its token, after the nonces are already written.
 */
#include "app/assets.h"

#include <string>

#include "app/asset_server.h"
#include "app/asset_store.h"
#include "app/error_page.h"
#include "build_config.h"
#include "shell/system_random.h"

namespace quillora {

std::string_view error_page_key() {
  // A function static is initialised once, even with concurrent callers, and lives until exit, so
  // the returned view stays valid.
  static const std::string key =
      std::to_string(system_random_u64()) + "-" + std::to_string(system_random_u64());
  return key;
}

shell::AssetResponse serve_asset(std::string_view path) {
  static const std::string policy = base_content_policy(build::kServiceOrigin);
  auto response = serve_from_store(embedded_asset_store(), path, policy, system_random_u64);
  if (response.content_type != "text/html") return response;
  std::string& body = response.body;
  for (size_t at = body.find(kErrorPageKeyToken); at != std::string::npos;
       at = body.find(kErrorPageKeyToken, at)) {
    body.replace(at, kErrorPageKeyToken.size(), error_page_key());
  }
  return response;
}

std::string_view page_script() { return embedded_page_script(); }

}  // namespace quillora
