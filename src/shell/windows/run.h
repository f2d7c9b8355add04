// Runs the program on Windows: one copy per session, the profile folder
// and its lock, COM on the UI thread, the web host, the rules' delegate, and
// the message loop until the last window closes. Every start failure ends in
// a dialog for the user and a non-zero exit status.
#pragma once

#include <string>

#include "shell/app.h"

namespace quillora::shell::windows {

// `command_line`: this start's command line, handed to a running copy.
int run(const RunOptions& options, const std::wstring& command_line);

}  // namespace quillora::shell::windows
