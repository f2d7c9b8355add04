#include "shell/gtk/notice_bar.h"

namespace quillora::gtk {

NoticeBar::NoticeBar(GtkBox* area)
    : bar_(GTK_WIDGET(g_object_ref_sink(gtk_info_bar_new()))), label_(gtk_label_new("")) {
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar_), GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar_), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar_))), label_);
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
  gtk_label_set_text(GTK_LABEL(label_), std::string(text).c_str());
  gtk_widget_show(bar_);
}

void NoticeBar::on_response(GtkInfoBar* bar, gint, gpointer) { gtk_widget_hide(GTK_WIDGET(bar)); }

}  // namespace quillora::gtk
