// The navigation and new-window hooks that every window carries: which
// addresses load in place, which go to the system, which become conversation
// windows and which may open as pop-ups.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "shell/shell.h"
#include "app/url_rules.h"

namespace quillora {

using OpenConversationFn = std::function<void(std::uint64_t id)>;

// Proceed (true) or cancel. Addresses that open outside are handed to the
// system and cancelled. An address that does not parse is cancelled and
// nothing else happens: nothing can be said of where it leads.
std::function<bool(std::string_view)> make_navigation_hook(shell::Shell& shell, UrlPolicy policy);

// Allow (true) or deny. A conversation address posts `open_conversation` (id,
// no title) to the UI thread and is denied at once; a hosted address of a
// pop-up domain is allowed; everything else goes to the system and is denied.
// An address that does not parse is denied and nothing opens.
std::function<bool(std::string_view)> make_new_window_hook(shell::Shell& shell, UrlPolicy policy,
                                                           OpenConversationFn open_conversation);

}  // namespace quillora
