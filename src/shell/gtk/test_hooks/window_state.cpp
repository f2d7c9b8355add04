// Each part of a window reports its share of what the test hooks read.
#include "shell/gtk/test_hooks/window_state.h"

#include "shell/gtk/action_strip.h"
#include "shell/gtk/find_bar.h"
#include "shell/gtk/notice_bar.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/web_process_recovery.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {

// Both strips are ActionStrip objects and cannot know which they are, so the window hands each its
// own pair of fields to fill.
void WebWindow::report(WindowState& state) const {
  find_bar_->report(state);
  recovery_->report(state);
  notice_bar_->report(state);
  strip_->report(state.strip, state.strip_button);
  page_strip_->report(state.page_strip, state.page_strip_button);
}

// While the strip is hidden both outputs stay untouched, so the caller's empty defaults mean "not
// shown".
void ActionStrip::report(std::optional<std::string>& text, GtkWidget*& button) const {
  if (!gtk_widget_get_visible(bar_)) return;
  text = gtk_label_get_text(GTK_LABEL(label_));
  // Borrowed: no reference is added, so the pointer must not outlive the strip's button.
  button = button_;
}

void Popup::report(WindowState& state) const { recovery_->report(state); }

// Text and status are reported even while the bar is closed; find_open tells the two cases apart.
void FindBar::report(WindowState& state) const {
  state.find_open = is_open();
  state.find_text = text();
  state.find_status = gtk_label_get_text(GTK_LABEL(status_));
}

void NoticeBar::report(WindowState& state) const {
  if (gtk_widget_get_visible(bar_)) state.notice_bar = gtk_label_get_text(GTK_LABEL(label_));
}

void WebProcessRecovery::report(WindowState& state) const {
  if (!gtk_widget_get_visible(notice_)) return;
  state.recovery_notice = gtk_label_get_text(GTK_LABEL(notice_label_));
  state.reload_button = reload_button_;
}

}  // namespace quillora::gtk
