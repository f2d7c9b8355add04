// A window's strip with one button above its page (a GTK info bar): what
// the rules ask of the user in this window, out of any page's reach.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

class ActionStrip {
 public:
  // Placed at the top of `area`, hidden; `role` is what screen readers are
  // told it is.
  explicit ActionStrip(GtkBox* area, AtkRole role = ATK_ROLE_ALERT);
  ~ActionStrip();
  ActionStrip(const ActionStrip&) = delete;
  ActionStrip& operator=(const ActionStrip&) = delete;

  void show(shell::Strip strip);
  void hide();
#ifdef QUILLORA_TEST_HOOKS
  // For the test hooks: the text and button while shown.
  void report(std::optional<std::string>& text, GtkWidget*& button) const;
#endif

 private:
  static void on_clicked(GtkButton* button, gpointer self);

  GtkWidget* bar_;
  GtkWidget* label_;
  GtkWidget* button_;
  AtkRole role_;
  shell::Strip strip_;
  SignalConnections signals_;
};

}  // namespace quillora::gtk
