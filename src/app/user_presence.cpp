/*
 * Walks the shell's windows in order and stops at the first with focus; user_in_app reuses that
 * search.
 */
#include "app/user_presence.h"

namespace quillora {

std::shared_ptr<shell::Window> focused_window(shell::Shell& shell) {
  for (const auto& window : shell.windows()) {
    if (window->focused() == true) return window;
  }
  return nullptr;
}

bool user_in_app(shell::Shell& shell) { return focused_window(shell) != nullptr; }

}  // namespace quillora
