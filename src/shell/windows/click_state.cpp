#include "shell/windows/click_state.h"

#include <windows.h>

namespace quillora::shell::windows {
namespace {

bool held(int key) { return GetKeyState(key) < 0; }

}  // namespace

void add_click_state(NavigationRequest& request) {
  if (!request.user_gesture) return;
  // The runtime tells a click on a link from a key or a form only by what it
  // makes of it: every navigation the user started counts as a click.
  request.link_click = true;
  request.ctrl = held(VK_CONTROL);
  request.shift = held(VK_SHIFT);
  request.middle_button = held(VK_MBUTTON);
}

}  // namespace quillora::shell::windows
