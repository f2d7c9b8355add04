/*
 * Raises the main window, or builds it when it is gone, and keeps the strips of the other windows
 * in step with that. No flag records the closed state: each function asks the shell for a window
 * labelled kMainLabel.
 */
#include "app/closed_inbox.h"

#include <memory>
#include <string>

namespace quillora {
namespace {

shell::Strip closed_strip(const WindowContextPtr& context) {
  // Weak: the strip lives in a window, which the context's hooks outlive.
  std::weak_ptr<const WindowContext> weak = context;
  return {std::string(kInboxClosedText), std::string(kReopenInboxButton), [weak] {
            // Once the context is gone the lock fails and a press does nothing.
            if (auto alive = weak.lock()) (void)reopen_main(alive);
          }};
}

}  // namespace

shell::Expected<void> reopen_main(const WindowContextPtr& context) {
  shell::Shell& shell = context->shell;
  auto main = shell.find_window(kMainLabel);
  if (!main) {
    auto built = build_main_window(context);
    if (!built) return built.error();
    main = built.value();
    // Reached only after a successful build, so a failed attempt leaves the strips and their
    // button in place.
    for (const auto& window : shell.windows()) {
      if (window->label() != kMainLabel) window->hide_strip();
    }
  }
  bring_to_front(*main);
  return {};
}

void inbox_closed(const WindowContextPtr& context) {
  for (const auto& window : context->shell.windows()) {
    tell_if_inbox_closed(context, *window);
  }
}

void tell_if_inbox_closed(const WindowContextPtr& context, shell::Window& window) {
  if (window.label() == kMainLabel || context->shell.find_window(kMainLabel)) return;
  window.show_strip(closed_strip(context));
}

}  // namespace quillora
