// A window's own notice above its page (a GTK info bar): what the program
// tells the user there, no page can read or imitate. Stays until closed; a
// newer notice replaces the text.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillora::gtk {

class NoticeBar {
 public:
  // Placed at the top of `area`, hidden.
  explicit NoticeBar(GtkBox* area);
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  void show(std::string_view text);
  // The text shown, while the bar is visible (for the test hooks).
  std::optional<std::string> text() const;

 private:
  static void on_response(GtkInfoBar* bar, gint response, gpointer self);

  GtkWidget* bar_;
  GtkWidget* label_;
};

}  // namespace quillora::gtk
