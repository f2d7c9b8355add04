// The command bridge: `window.__shellBridge.invoke(name, args)` in the
// top-level page of a shell window, delivered to the application's command
// handler with the window's label and the page's address.
//
// WebKit lets every frame of a page, cross-origin iframes included, post to
// a registered message handler, and tells the handler nothing about the
// sender. The bridge script therefore runs in the top-level frame only and
// signs each message with a random secret of the view, kept in a closure
// that no page script can read; messages without it are refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::gtk {

struct WebWindow;

// Registers the message handler and adds the bridge script to the window's
// user content (before any other script).
void attach_bridge(WebWindow& window);

// The bridge script of a view with this secret.
std::string bridge_script(std::string_view secret);

// Runs a command as if the window's top-level page had sent it (used by the
// test control socket); `reply` is settled exactly once.
void deliver_command(WebWindow& window, std::string name, std::string args_json,
                     shell::Reply reply);

}  // namespace quillora::gtk
