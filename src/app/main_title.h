// The main window's title has two sources: the inbox (its count or state)
// and, while main shows a page that is not the service's, that page's
// host. One object sets it, so that neither overwrites the other and the
// inbox's title comes back as soon as the service's page does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace quillora {

class MainTitle {
 public:
  explicit MainTitle(shell::Shell& shell);

  // What the inbox says; shown unless main shows a foreign page.
  void set_inbox(std::string title);
  // The title of the foreign page main shows; nullopt once main's page is
  // the program's own or the service's again.
  void set_foreign(std::optional<std::string> title);

 private:
  void apply();

  shell::Shell& shell_;
  std::string inbox_ = "Quillora";
  std::optional<std::string> foreign_;
  std::weak_ptr<shell::Window> titled_;  // the main window that was last sent title_
  std::string title_;
};

}  // namespace quillora
