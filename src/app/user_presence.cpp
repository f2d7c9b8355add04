#include "app/user_presence.h"

namespace quillora {

bool user_in_app(shell::Shell& shell) {
  for (const auto& window : shell.windows()) {
    if (window->focused() == true) return true;
  }
  return false;
}

}  // namespace quillora
