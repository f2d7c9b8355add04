// Brings a window's page back when its web process ends abnormally (crash,
// out-of-memory kill): WebKit only keeps showing the last picture of a dead
// page. The window reloads the address it last committed (its first address
// while nothing has committed yet), at most three times a minute; after that
// it shows a notice with a reload button instead of looping.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "app/restart_guard.h"

namespace quillora::gtk {

class WebProcessRecovery {
 public:
  // `notice_area` is the window's box that holds the view; the notice goes
  // above the view. Both must outlive this object.
  WebProcessRecovery(WebKitWebView* view, GtkBox* notice_area, std::string first_address);
  ~WebProcessRecovery();
  WebProcessRecovery(const WebProcessRecovery&) = delete;
  WebProcessRecovery& operator=(const WebProcessRecovery&) = delete;

  // The notice's text while it is shown (for the test hooks).
  std::optional<std::string> notice() const;
  GtkWidget* reload_button() const { return reload_button_; }

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  static void on_reload_clicked(GtkButton* button, gpointer self);
  void reload();

  WebKitWebView* view_;
  GtkWidget* notice_ = nullptr;
  GtkWidget* notice_label_ = nullptr;
  GtkWidget* reload_button_ = nullptr;
  std::string last_committed_;
  RestartGuard guard_;
};

}  // namespace quillora::gtk
