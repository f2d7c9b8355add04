#include "app/unread.h"

#include "app/window_kinds.h"

namespace quillora {

std::string unread_title(std::uint32_t count) {
  if (count == 0) return "Quillora";
  return "Quillora · " + std::to_string(count) + " por atender";
}

void set_unread(shell::Shell& shell, std::uint32_t count) {
  auto main = shell.find_window(kMainLabel);
  if (!main) return;
  main->set_title(unread_title(count));
  shell.set_badge(count);
}

}  // namespace quillora
