// The application assembled over a window shell: the setup step, the
// second-instance handler, the main-window focus handler and the command
// handler, each delegating to the rule that owns it.
#pragma once

#include <memory>
#include <string>

#include "shell/app.h"
#include "shell/shell.h"

namespace quillora {

// Fixed settings of one build (see config/build_config.h.in); tests pass their own.
struct Settings {
  std::string service_origin;  // "https://host[:port]"
  std::string service_host;
  std::string asset_origin;    // e.g. "quillora://localhost"
  std::string page_script;     // the script run in every page after the __qlrWin line
};

std::unique_ptr<shell::AppDelegate> make_application(shell::Shell& shell, Settings settings);

}  // namespace quillora
