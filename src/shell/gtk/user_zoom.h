// User zoom of a web view: Ctrl with plus, minus or 0, and Ctrl with the
// mouse wheel. WebKit has no shortcuts of its own for these.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class UserZoom {
 public:
  // `view` is kept referenced while this object lives.
  explicit UserZoom(WebKitWebView* view);
  ~UserZoom();
  UserZoom(const UserZoom&) = delete;
  UserZoom& operator=(const UserZoom&) = delete;

 private:
  static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer self);

  WebKitWebView* view_;
  SignalConnections signals_;
};

// The zoom level one step in from `level` (direction +1) or out (-1).
double next_zoom_level(double level, int direction);

}  // namespace quillora::gtk
