// The entry point: the build's fixed settings, the embedded assets and the
// application's rules, run on the GTK/WebKit window shell. Reads no
// arguments and no environment of its own.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/assets.h"
#include "build_config.h"
#include "shell/gtk/run.h"
#include "shell/gtk/start_failure.h"

int main() {
  quillora::Settings settings;
  settings.service_origin = quillora::build::kServiceOrigin;
  settings.service_host = quillora::build::kServiceHost;
  settings.asset_origin =
      std::string(quillora::build::kAssetScheme) + "://" + quillora::build::kAssetHost;
  settings.page_script = std::string(quillora::page_script());
  if constexpr (quillora::build::kBenchPollPauseMs > 0) {
    settings.poll_pause = std::chrono::milliseconds(quillora::build::kBenchPollPauseMs);
  }

  quillora::shell::RunOptions options;
  options.app_id = quillora::build::kAppId;
  options.asset_scheme = quillora::build::kAssetScheme;
  options.asset_host = quillora::build::kAssetHost;
  options.service_host = quillora::build::kServiceHost;
  options.trusted_cert_pem = quillora::build::kTrustedCertPem;
  options.serve_asset = [](std::string_view path) { return quillora::serve_asset(path); };
  options.make_delegate = [settings](quillora::shell::Shell& shell) {
    return quillora::make_application(shell, settings);
  };

  auto status = quillora::gtk::run(options);
  if (!status) {
    std::fprintf(stderr, "no se pudo abrir Quillora: %s\n", status.error().message.c_str());
    std::fflush(stderr);
    quillora::gtk::show_start_failure(status.error().message);
    return 1;
  }
  return status.value();
}
