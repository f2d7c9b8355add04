// The Windows entry point: the build's fixed settings, the embedded assets
// and the application's rules, run on the Win32 shell. Reads no arguments
// and no environment of its own; the command line only goes to a running
// copy.
#include <windows.h>

#include <chrono>
#include <string>

#include "app/application.h"
#include "app/assets.h"
#include "build_config.h"
#include "shell/windows/run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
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
  return quillora::shell::windows::run(options, GetCommandLineW());
}
