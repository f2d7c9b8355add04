// Runs the application on GTK 3 and WebKitGTK as a single instance keyed on
// the application identifier.
#pragma once

#include "shell/app.h"
#include "shell/shell.h"

namespace quillora::gtk {

// Blocks until the application ends and gives the process exit status (0
// also for a later start handed over to the running instance), or the
// reason the application could not run: no display, no web context, or a
// failed setup step.
shell::Expected<int> run(const shell::RunOptions& options);

}  // namespace quillora::gtk
