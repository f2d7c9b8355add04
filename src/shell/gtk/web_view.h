// How every web view of the program is made, shell windows' and pop-ups'.
#pragma once

#include <webkit2/webkit2.h>

namespace quillora::gtk {

// A view of `context` holding `content`'s scripts or, with `related`, a view
// linked to that one: it runs in the same web process (and, for a pop-up,
// has its opener). The caller owns the returned reference.
WebKitWebView* make_web_view(WebKitWebContext* context, WebKitWebView* related,
                             WebKitUserContentManager* content);

}  // namespace quillora::gtk
