// The unread indicator: the main window's title and the badge on the
// application's launcher icon carry the number of conversations awaiting
// attention.
#pragma once

#include <cstdint>
#include <string>

#include "shell/shell.h"

namespace quillora {

// "Quillora" for 0, else "Quillora · <count> por atender".
std::string unread_title(std::uint32_t count);

// Sets the main window's title for `count` and shows `count` on the launcher
// icon (0 hides the badge); nothing without a main window.
void set_unread(shell::Shell& shell, std::uint32_t count);

}  // namespace quillora
