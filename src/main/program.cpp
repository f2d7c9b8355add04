/*
 * Sorts the build's constants into settings for the application's rules and options for the shell.
 * The settings travel inside make_delegate, which builds the application only once the shell calls
 * it.
 */
#include "main/program.h"

#include <chrono>
#include <string>

#include "app/application.h"
#include "app/assets.h"
#include "build_config.h"

namespace quillora {

shell::RunOptions program_run_options() {
  Settings settings;
  settings.service_origin = build::kServiceOrigin;
  settings.service_host = build::kServiceHost;
  settings.asset_origin = std::string(build::kAssetScheme) + "://" + build::kAssetHost;
  settings.page_script = std::string(page_script());
  settings.error_page_key = std::string(error_page_key());
  // At zero or below, poll_pause keeps the default that Settings gives it.
  if constexpr (build::kBenchPollPauseMs > 0) {
    settings.poll_pause = std::chrono::milliseconds(build::kBenchPollPauseMs);
  }

  shell::RunOptions options;
  options.app_id = build::kAppId;
  options.asset_scheme = build::kAssetScheme;
  options.asset_host = build::kAssetHost;
  options.service_host = build::kServiceHost;
  options.trusted_cert_pem = build::kTrustedCertPem;
  options.serve_asset = [](std::string_view path) { return serve_asset(path); };
  // Captured by value: the local settings are gone when the shell calls this.
  options.make_delegate = [settings](shell::Shell& shell) {
    return make_application(shell, settings);
  };
  return options;
}

}  // namespace quillora
