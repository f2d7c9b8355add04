#include "app/main_title.h"

#include "app/window_labels.h"

namespace quillora {

MainTitle::MainTitle(shell::Shell& shell) : shell_(shell) {}

void MainTitle::set_inbox(std::string title) {
  inbox_ = std::move(title);
  apply();
}

void MainTitle::set_foreign(std::optional<std::string> title) {
  foreign_ = std::move(title);
  apply();
}

void MainTitle::apply() {
  auto main = shell_.find_window(kMainLabel);
  if (!main) return;
  const std::string& wanted = foreign_ ? *foreign_ : inbox_;
  // The poll reports the same count again and again; setting an unchanged
  // title would still rewrite the window's properties and wake the desktop
  // to no purpose. A title that did not arrive is set again next time.
  if (main == titled_.lock() && title_ == wanted) return;
  titled_.reset();
  if (main->set_title(wanted)) {
    titled_ = main;
    title_ = wanted;
  }
}

}  // namespace quillora
