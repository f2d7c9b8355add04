// What both entry points run: the build's fixed settings, the embedded
// assets and the application's rules, ready for a window shell.
#pragma once

#include "shell/app.h"

namespace quillora {

shell::RunOptions program_run_options();

}  // namespace quillora
