// Which downloads the user asked for. WebKit tells whether a click or key
// led to a navigation (the navigation actions of "decide-policy"), not to a
// download; a download is matched to the latest navigation actions of its
// view to the same address. A frame's hidden load or a script's click on a
// download link carries no gesture.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillora::gtk {

// Notes the navigation actions of `view` from now on; connect it before any
// other "decide-policy" handler, which may end the emission. For a pop-up,
// `opener` is the view that opened it: its new-window actions count too.
void note_navigation_gestures(WebKitWebView* view, WebKitWebView* opener = nullptr);

// Notes a navigation of `view` to `uri` that the program starts itself for
// the page (a pop-up opened for a click, window.open).
void note_gesture(WebKitWebView* view, const std::string& uri, bool user_gesture);

// True when a click or key led to the navigation to `uri` in `view` (or in
// the view that opened it); the notes of `uri` are used up.
bool take_download_gesture(WebKitWebView* view, const char* uri);

}  // namespace quillora::gtk
