// How the user's click that started a navigation was made. The runtime
// reports only that the user started it; which keys and mouse button were
// held is read from the thread's input state when the event arrives, which
// is the state of the click for a click the runtime reports at once (a key
// let go between the click and the event is missed).
#pragma once

#include "shell/shell.h"

namespace quillora::shell::windows {

// Fills `request`'s link_click, ctrl, shift and middle_button for a
// navigation the user started (`request.user_gesture`); leaves them false
// for one that a script or a redirect started.
void add_click_state(NavigationRequest& request);

}  // namespace quillora::shell::windows
