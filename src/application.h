// The application assembled over a window shell: the setup step, the
// second-instance handler, the main-window focus handler and the command
// handler, each delegating to the rule that owns it.
#pragma once

#include <memory>
#include <string>

#include "settings.h"
#include "shell/app.h"
#include "shell/shell.h"

namespace quillora {

std::unique_ptr<shell::AppDelegate> make_application(shell::Shell& shell, Settings settings);

}  // namespace quillora
