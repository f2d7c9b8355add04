// The command bridge: `window.__shellBridge.invoke(name, args)` in the
// top-level page of a shell window, delivered to the application's command
// handler with the window's label and the page's address.
//
// WebKit tells a message handler nothing about the sender: every frame of
// a page can post to it, and a pop-up that WebKit opens for a page shares
// that page's scripts and handlers, so its messages arrive as the opener's.
// The handler therefore lives in a private script world that no page
// script can reach, and accepts only messages signed with a random secret
// that the program writes into that world of each document committed in a
// shell window's own view (never a pop-up's, never a frame's), a new secret
// for every document. A command is checked against the address its document
// committed with, never the view's address, which names the next page as
// soon as a load starts. The page talks to the private world through DOM
// events on its document.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::gtk {

struct WebWindow;

// Registers the message handler and adds the bridge scripts to the window's
// user content; call before any other script is added.
void attach_bridge(WebWindow& window);

// Arms each document committed in the window's view; call once the view exists.
void arm_bridge(WebWindow& window);

// Runs a command as if the window's top-level document, committed last, had
// sent it (used by the test control socket); `reply` is settled exactly once.
void deliver_command(WebWindow& window, std::string name, std::string args_json,
                     shell::Reply reply);
// The same as sent by the page at `page_url`.
void deliver_command(WebWindow& window, std::string name, std::string args_json,
                     shell::Reply reply, std::string page_url);

}  // namespace quillora::gtk
