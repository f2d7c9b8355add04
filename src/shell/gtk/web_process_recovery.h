// Reports the end of a view's web process to the view's `process_ended` hook
// and carries out its answer: WebKit only keeps showing the last picture of
// a dead page. A reload loads the address the view last committed (its
// first address while nothing has committed yet); a notice shows the hooks'
// text and reload button above the view. A page that does not answer for
// the hooks' `unresponsive_limit` has its web process ended, reported as
// such.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

#ifdef QUILLORA_TEST_HOOKS
struct WindowState;
#endif

class WebProcessRecovery {
 public:
  // `notice_area` is the window's box that holds the view; the notice goes
  // above the view. Both, and `spec` with its recovery hooks, must outlive
  // this object.
  WebProcessRecovery(WebKitWebView* view, GtkBox* notice_area, std::string first_address,
                     const shell::PageHooks& spec);
  ~WebProcessRecovery();
  WebProcessRecovery(const WebProcessRecovery&) = delete;
  WebProcessRecovery& operator=(const WebProcessRecovery&) = delete;

#ifdef QUILLORA_TEST_HOOKS
  void report(WindowState& state) const;  // for the test hooks
#endif

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  static void on_reload_clicked(GtkButton* button, gpointer self);
  static void on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean on_hung(gpointer self);
  shell::RecoveryAnswer ask(shell::ProcessEnd why) const;  // the process_ended hook
  void stop_hang_timer();
  void reload();

  WebKitWebView* view_;
  GtkWidget* notice_ = nullptr;
  GtkWidget* notice_label_ = nullptr;
  GtkWidget* reload_button_ = nullptr;
  std::string last_committed_;
  const shell::PageHooks& spec_;
  guint hang_timer_ = 0;  // runs while the page does not answer
  // The answer for this view's hung process, ended by the back end and
  // reported then; carried out when the end arrives.
  std::optional<shell::RecoveryAnswer> hung_answer_;
  SignalConnections signals_;
};

}  // namespace quillora::gtk
