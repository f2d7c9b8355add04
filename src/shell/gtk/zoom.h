// User zoom of a web view: Ctrl with plus, minus or 0, and Ctrl with the
// mouse wheel. WebKit has no shortcuts of its own for these.
#pragma once

#include <webkit2/webkit2.h>

namespace quillora::gtk {

void attach_user_zoom(WebKitWebView* view);

// The zoom level one step in from `level` (direction +1) or out (-1).
double next_zoom_level(double level, int direction);

}  // namespace quillora::gtk
