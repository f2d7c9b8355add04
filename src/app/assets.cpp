#include "app/assets.h"

#include "app/asset_server.h"
#include "app/asset_store.h"
#include "build_config.h"
#include "shell/system_random.h"

namespace quillora {

shell::AssetResponse serve_asset(std::string_view path) {
  static const std::string policy = base_content_policy(build::kServiceOrigin);
  return serve_from_store(embedded_asset_store(), path, policy, system_random_u64);
}

std::string_view page_script() { return embedded_page_script(); }

}  // namespace quillora
