// The navigation and new-window hooks that every window carries: which
// addresses load in place, which go to the system, which become conversation
// windows and which may open as pop-ups.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/top_document.h"
#include "app/url_rules.h"
#include "shell/shell.h"

namespace quillora {

using OpenConversationFn = std::function<void(std::uint64_t id)>;

// Schemes whose addresses may ever reach the system's handlers: web
// addresses and the messaging schemes. Everything else (files, shares,
// search and settings handlers, script and data addresses, unknown schemes)
// never leaves the program.
bool may_hand_over(const url::Url& u);

using NewWindowFn = std::function<bool(std::string_view url, bool user_gesture)>;

// A click on a link with the middle button, or with Ctrl or Shift held,
// asks for a new window, as it would in a browser.
bool asks_for_new_window(const shell::NavigationRequest& request);

// A click that asks for a new window opens one when `new_window` allows it
// (the page stays either way). Otherwise proceed, cancel, or outside for
// an address that goes to the system (the back end confirms that the
// top-level document asked, then calls the hand-over); a web address the
// user clicked goes out at once, since loading it to learn its frame would
// lose the page. An address that does not parse, or one that opens outside
// under a scheme that may not be handed over, is cancelled.
std::function<shell::NavigationAnswer(const shell::NavigationRequest&)> make_navigation_hook(
    UrlPolicy policy, NewWindowFn new_window);

// A response the view cannot show is saved, as a browser would, rather than
// dropped without a word; the download hook decides whether.
shell::ResponseAnswer answer_response(std::string_view url, bool can_show);

// The hand-over of a navigation answered outside: checked again, let through
// by the view's top-level document (see TopDocument::pass_hand_over), then
// given to the system.
std::function<void(std::string_view, bool)> make_hand_over(shell::Shell& shell, UrlPolicy policy,
                                                           std::shared_ptr<TopDocument> document);

// Allow (true) or deny. A conversation address posts `open_conversation` (id,
// no title) to the UI thread and is denied at once; a hosted address of a
// pop-up domain is allowed; an address that may be handed over (or
// about:blank) goes to the system, if the view's top-level document lets it
// through, and is denied;
// everything else, and an address that does not parse, is denied and
// nothing opens.
NewWindowFn make_new_window_hook(shell::Shell& shell, UrlPolicy policy,
                                 OpenConversationFn open_conversation,
                                 std::shared_ptr<TopDocument> document);

}  // namespace quillora
