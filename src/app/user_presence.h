// Whether the user is in the program: what decides between telling them
// inside a window (a banner, a notice) and a native notification.
#pragma once

#include <memory>

#include "shell/shell.h"

namespace quillora {

// The program's window that has the focus, or null. A window whose focus
// cannot be read does not count.
std::shared_ptr<shell::Window> focused_window(shell::Shell& shell);

// One of the program's windows has the focus. A window whose focus cannot
// be read does not count.
bool user_in_app(shell::Shell& shell);

}  // namespace quillora
