#include "shell/gtk/web_process_recovery.h"

#include <chrono>

namespace quillora::gtk {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNoticeText =
    "La página dejó de funcionar varias veces seguidas. Quillora no volverá a cargarla sola.";
constexpr const char* kReloadLabel = "Volver a cargar";

}  // namespace

WebProcessRecovery::WebProcessRecovery(WebKitWebView* view, GtkBox* notice_area,
                                       std::string first_address)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      last_committed_(std::move(first_address)),
      guard_(3, 60s) {
  // A plain box: it needs nothing from the (dead) web process to show.
  notice_ = GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12)));
  gtk_container_set_border_width(GTK_CONTAINER(notice_), 10);
  notice_label_ = gtk_label_new(kNoticeText);
  gtk_label_set_line_wrap(GTK_LABEL(notice_label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(notice_label_), 0);
  reload_button_ = GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label(kReloadLabel)));
  gtk_box_pack_start(GTK_BOX(notice_), notice_label_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(notice_), reload_button_, FALSE, FALSE, 0);
  gtk_widget_show_all(notice_);
  gtk_widget_set_no_show_all(notice_, TRUE);
  gtk_widget_hide(notice_);
  gtk_box_pack_start(notice_area, notice_, FALSE, FALSE, 0);
  gtk_box_reorder_child(notice_area, notice_, 0);

  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
  g_signal_connect(reload_button_, "clicked", G_CALLBACK(on_reload_clicked), this);
}

WebProcessRecovery::~WebProcessRecovery() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(reload_button_, this);
  g_object_unref(reload_button_);
  g_object_unref(notice_);
  g_object_unref(view_);
}

std::optional<std::string> WebProcessRecovery::notice() const {
  if (!gtk_widget_get_visible(notice_)) return std::nullopt;
  return std::string(gtk_label_get_text(GTK_LABEL(notice_label_)));
}

void WebProcessRecovery::on_load_changed(WebKitWebView* view, WebKitLoadEvent event,
                                         gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // Only now does the view's address name the document it shows.
  if (const char* uri = webkit_web_view_get_uri(view)) {
    static_cast<WebProcessRecovery*>(self)->last_committed_ = uri;
  }
}

void WebProcessRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer data) {
  // Ended on purpose by the program itself: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* self = static_cast<WebProcessRecovery*>(data);
  if (self->guard_.allow(RestartGuard::Clock::now())) {
    self->reload();
  } else {
    gtk_widget_show(self->notice_);
  }
}

void WebProcessRecovery::on_reload_clicked(GtkButton*, gpointer data) {
  auto* self = static_cast<WebProcessRecovery*>(data);
  self->guard_.reset();
  gtk_widget_hide(self->notice_);
  self->reload();
}

void WebProcessRecovery::reload() {
  // A new load starts a new web process; the window's scripts and bridge
  // come back with it.
  webkit_web_view_load_uri(view_, last_committed_.c_str());
}

}  // namespace quillora::gtk
