// A start that failed is told in a dialog as well as on standard error,
// which a start from the desktop's menu never shows.
#pragma once

#include <string>

namespace quillora::gtk {

// "No se pudo abrir Quillora" with `reason` below it, when a display can be
// opened; returns once the user has closed it, at once without a display.
void show_start_failure(const std::string& reason);

}  // namespace quillora::gtk
