#include "shell/gtk/action_strip.h"

#include <string>

#include "shell/gtk/accessible.h"

namespace quillora::gtk {

ActionStrip::ActionStrip(GtkBox* area, AtkRole role)
    : bar_(GTK_WIDGET(g_object_ref_sink(gtk_info_bar_new()))),
      label_(gtk_label_new("")),
      button_(gtk_button_new_with_label("")),
      role_(role) {
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_), GTK_MESSAGE_WARNING);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_));
  gtk_box_pack_start(GTK_BOX(content), label_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(content), button_, FALSE, FALSE, 0);
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_widget_hide(bar_);
  gtk_box_pack_start(area, bar_, FALSE, FALSE, 0);
  gtk_box_reorder_child(area, bar_, 0);
  signals_.connect(button_, "clicked", G_CALLBACK(on_clicked), this);
}

ActionStrip::~ActionStrip() {
  signals_.disconnect_all();
  g_object_unref(bar_);
}

void ActionStrip::show(shell::Strip strip) {
  strip_ = std::move(strip);
  gtk_label_set_text(GTK_LABEL(label_), strip_.text.c_str());
  gtk_button_set_label(GTK_BUTTON(button_), strip_.button.c_str());
  // Said to screen readers as it appears; it does not take the focus, which
  // may be in the middle of the user's typing.
  name_for_readers(bar_, strip_.text.c_str(), role_);
  gtk_widget_show(bar_);
}

void ActionStrip::hide() {
  gtk_widget_hide(bar_);
  strip_ = {};
}

void ActionStrip::on_clicked(GtkButton*, gpointer self) {
  // A copy: the action may replace or hide this strip, or close its window.
  auto pressed = static_cast<ActionStrip*>(self)->strip_.pressed;
  if (pressed) pressed();
}

}  // namespace quillora::gtk
