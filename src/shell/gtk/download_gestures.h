// Which downloads the user asked for. WebKit tells whether a click or key
// led to a navigation (the navigation actions of "decide-policy"), not to a
// download; a download is matched to the notes of its view's navigations to
// the same address. A note lives only as long as it can honestly speak for
// its navigation: until the response to that navigation (which may become
// the download, and no later one), until a new top-level document commits,
// and for a few seconds at most. A server redirect carries the note of the
// navigation it continues, and nothing else. A frame's hidden load or a
// script's click on a download link carries no gesture.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillora::gtk {

// How long a note may wait for its navigation's response, and a response's
// gesture for its download to start.
inline constexpr gint64 kGestureNoteLifeUs = 10 * G_USEC_PER_SEC;

// Notes the navigation actions and responses of `view` from now on; connect
// it before any other "decide-policy" handler, which may end the emission.
void note_navigation_gestures(WebKitWebView* view);

// Notes a navigation of `view` to `uri` that the program starts itself for
// the page (a pop-up opened for a click, window.open).
void note_gesture(WebKitWebView* view, const std::string& uri, bool user_gesture);

// True when a click or key led to the navigation to `uri` in `view`; the
// notes of `uri` are used up.
bool take_download_gesture(WebKitWebView* view, const char* uri);

}  // namespace quillora::gtk
