// Where a page of a shell window may go: navigations, requests for new
// windows and the pop-ups that the new-window hook allows. The decisions
// belong to the window's hooks; this only translates WebKit's signals.
#pragma once

namespace quillora::gtk {

struct WebWindow;

void attach_navigation_policy(WebWindow& window);

}  // namespace quillora::gtk
