// Whether the user is in the program: what decides between telling them
// inside a window (a banner, a notice) and a native notification.
#pragma once

#include "shell/shell.h"

namespace quillora {

// One of the program's windows has the focus. A window whose focus cannot
// be read does not count.
bool user_in_app(shell::Shell& shell);

}  // namespace quillora
