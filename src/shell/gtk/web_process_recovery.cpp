#include "shell/gtk/web_process_recovery.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "shell/gtk/accessible.h"

namespace quillora::gtk {
namespace {

// How long a page may go without answering before its web process is ended:
// the hooks' limit, zero for never.
guint unresponsive_limit_seconds(const shell::PageHooks& hooks) {
#ifdef QUILLORA_TEST_HOOKS
  // The tests wait seconds, not half a minute.
  if (const char* limit = g_getenv("QUILLORA_TEST_UNRESPONSIVE_SECONDS")) {
    const long value = std::strtol(limit, nullptr, 10);
    if (value > 0 && value < 3600) return static_cast<guint>(value);
  }
#endif
  const auto seconds = hooks.unresponsive_limit.count();
  return seconds > 0 ? static_cast<guint>(std::min<decltype(seconds)>(seconds, G_MAXUINT)) : 0;
}

}  // namespace

WebProcessRecovery::WebProcessRecovery(WebKitWebView* view, GtkBox* notice_area,
                                       std::string first_address, const shell::PageHooks& spec)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      last_committed_(std::move(first_address)),
      spec_(spec) {
  // A plain box: it needs nothing from the (dead) web process to show.
  notice_ = GTK_WIDGET(g_object_ref_sink(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12)));
  gtk_container_set_border_width(GTK_CONTAINER(notice_), 10);
  notice_label_ = gtk_label_new(spec.recovery_notice.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(notice_label_), TRUE);
  gtk_label_set_xalign(GTK_LABEL(notice_label_), 0);
  reload_button_ =
      GTK_WIDGET(g_object_ref_sink(gtk_button_new_with_label(spec.reload_label.c_str())));
  gtk_box_pack_start(GTK_BOX(notice_), notice_label_, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(notice_), reload_button_, FALSE, FALSE, 0);
  name_for_readers(notice_, spec.recovery_notice.c_str(), ATK_ROLE_ALERT);
  gtk_widget_show_all(notice_);
  gtk_widget_set_no_show_all(notice_, TRUE);
  gtk_widget_hide(notice_);
  gtk_box_pack_start(notice_area, notice_, FALSE, FALSE, 0);
  gtk_box_reorder_child(notice_area, notice_, 0);

  signals_.connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  signals_.connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
  signals_.connect(reload_button_, "clicked", G_CALLBACK(on_reload_clicked), this);
  signals_.connect(view_, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), this);
}

WebProcessRecovery::~WebProcessRecovery() {
  stop_hang_timer();
  signals_.disconnect_all();
  g_object_unref(reload_button_);
  g_object_unref(notice_);
  g_object_unref(view_);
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
  auto* self = static_cast<WebProcessRecovery*>(data);
  self->stop_hang_timer();
  // A hung page's end was reported as the back end ended it.
  std::optional<shell::RecoveryAnswer> answer = std::exchange(self->hung_answer_, std::nullopt);
  if (!answer) {
    answer = self->ask(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API
                           ? shell::ProcessEnd::kEndedByProgram
                           : shell::ProcessEnd::kCrashed);
  }
  switch (*answer) {
    case shell::RecoveryAnswer::kReload:
      self->reload();
      break;
    case shell::RecoveryAnswer::kNotice:
      gtk_widget_show(self->notice_);
      gtk_widget_grab_focus(self->reload_button_);
      break;
    case shell::RecoveryAnswer::kNothing:
      break;
  }
}

void WebProcessRecovery::on_reload_clicked(GtkButton*, gpointer data) {
  auto* self = static_cast<WebProcessRecovery*>(data);
  if (self->spec_.recovered_by_user) self->spec_.recovered_by_user();
  gtk_widget_hide(self->notice_);
  self->reload();
}

void WebProcessRecovery::on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebProcessRecovery*>(data);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    self->stop_hang_timer();
  } else if (self->hang_timer_ == 0) {
    if (const guint limit = unresponsive_limit_seconds(self->spec_); limit > 0)
      self->hang_timer_ = g_timeout_add_seconds(limit, on_hung, self);
  }
}

gboolean WebProcessRecovery::on_hung(gpointer data) {
  auto* self = static_cast<WebProcessRecovery*>(data);
  self->hang_timer_ = 0;
  if (!webkit_web_view_get_is_web_process_responsive(self->view_)) {
    // Reported before the end is made, so that the rules know of it before
    // any other view in the same process learns of its end; the answer is
    // carried out when this view's end arrives.
    self->hung_answer_ = self->ask(shell::ProcessEnd::kUnresponsive);
    webkit_web_view_terminate_web_process(self->view_);
  }
  return G_SOURCE_REMOVE;
}

shell::RecoveryAnswer WebProcessRecovery::ask(shell::ProcessEnd why) const {
  return spec_.process_ended ? spec_.process_ended(why) : shell::RecoveryAnswer::kNotice;
}

void WebProcessRecovery::stop_hang_timer() {
  if (hang_timer_ != 0) g_source_remove(hang_timer_);
  hang_timer_ = 0;
}

void WebProcessRecovery::reload() {
  // A new load starts a new web process; the window's scripts and bridge
  // come back with it.
  webkit_web_view_load_uri(view_, last_committed_.c_str());
}

}  // namespace quillora::gtk
