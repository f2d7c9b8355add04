// A window's own notice above its page (a GTK info bar): what the program
// tells the user there, no page can read or imitate. Stays until closed; a
// newer notice replaces the text.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

#ifdef QUILLORA_TEST_HOOKS
struct WindowState;
#endif

class NoticeBar {
 public:
  // Placed at the top of `area`, hidden.
  explicit NoticeBar(GtkBox* area);
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  void show(std::string_view text);
#ifdef QUILLORA_TEST_HOOKS
  void report(WindowState& state) const;  // for the test hooks
#endif

 private:
  static void on_response(GtkInfoBar* bar, gint response, gpointer self);

  GtkWidget* bar_;
  GtkWidget* label_;
  GtkWidget* close_ = nullptr;  // owned by the bar
  SignalConnections signals_;
};

}  // namespace quillora::gtk
