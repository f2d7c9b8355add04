#include "shell/gtk/notice_bar.h"

#include "shell/gtk/accessible.h"

namespace quillora::gtk {

NoticeBar::NoticeBar(GtkBox* area)
    : bar_(GTK_WIDGET(g_object_ref_sink(gtk_info_bar_new()))), label_(gtk_label_new("")) {
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_), GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar_), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_))), label_);
  close_ = unlabelled_button(bar_);  // its one button: the content area holds a label
  if (close_) name_for_readers(close_, "Cerrar el aviso");
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_widget_hide(bar_);
  gtk_box_pack_start(area, bar_, FALSE, FALSE, 0);
  gtk_box_reorder_child(area, bar_, 0);
  signals_.connect(bar_, "response", G_CALLBACK(on_response), this);
}

NoticeBar::~NoticeBar() {
  signals_.disconnect_all();
  g_object_unref(bar_);
}

void NoticeBar::show(std::string_view text) {
  const std::string shown(text);
  gtk_label_set_text(GTK_LABEL(label_), shown.c_str());
  // An alert named by its text: a screen reader says it as it appears.
  name_for_readers(bar_, shown.c_str(), ATK_ROLE_ALERT);
  gtk_widget_show(bar_);
  // The keyboard is where the notice is, ready to close it.
  if (close_) gtk_widget_grab_focus(close_);
}

void NoticeBar::on_response(GtkInfoBar* bar, gint, gpointer) { gtk_widget_hide(GTK_WIDGET(bar)); }

}  // namespace quillora::gtk
