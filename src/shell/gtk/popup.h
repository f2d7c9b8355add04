// Pop-ups: windows that the new-window hook allowed. They are plain web
// windows of the shared profile with nothing of the program's own: no
// bootstrap, no bridge, no hooks (their downloads go to the application's
// hook for pop-ups). Their title follows their page.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillora::gtk {

class GtkShell;

// The web view that WebKit asked for in "create", linked to its opener; its
// window appears when WebKit reports it ready to show.
WebKitWebView* open_related_popup(GtkShell& shell, WebKitWebView* opener);

// A pop-up for a link the user asked to open in a new window; gives its
// view, which the pop-up's window holds.
WebKitWebView* open_popup(GtkShell& shell, const std::string& url);

// Closes the pop-up window of `view` when it never showed a page (its
// address turned out to be a download).
void close_blank_popup(WebKitWebView* view);

}  // namespace quillora::gtk
