// User zoom of a web view: Ctrl with plus, minus or 0, and Ctrl with the
// mouse wheel. WebKit has no shortcuts of its own for these. A view given a
// memory file starts at the level kept there and keeps each change there.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class UserZoom {
 public:
  // `view` is kept referenced while this object lives; `memory`: the file
  // that keeps the level, empty for none.
  UserZoom(WebKitWebView* view, std::filesystem::path memory);
  ~UserZoom();
  UserZoom(const UserZoom&) = delete;
  UserZoom& operator=(const UserZoom&) = delete;

 private:
  static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer self);

  void set_level(double level);

  WebKitWebView* view_;
  std::filesystem::path memory_;
  SignalConnections signals_;
};

// Where windows that share the zoom memory `name` keep their level, beside
// the window-geometry record; empty for an empty name.
std::filesystem::path zoom_memory_file(const std::string& app_id, const std::string& name);

// The zoom level one step in from `level` (direction +1) or out (-1).
double next_zoom_level(double level, int direction);

}  // namespace quillora::gtk
