// The keys of a shell window that people know from a browser: F5 and Ctrl+R
// reload (with Shift, or Ctrl+F5, past the cache), Alt+Left and Alt+Right go
// back and forward, Ctrl+F opens the find bar, Ctrl+P prints the page, and
// Escape closes the find bar; Ctrl+W closes a window that allows it. Keys that the page or the find
// bar handle stay theirs, except Alt+Left and Alt+Right, which WebKit's keyboard scrolling would
// otherwise always take.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class FindBar;

class WindowKeys {
 public:
  // `find` must outlive this object; `close_by_key`: Ctrl+W closes the window.
  WindowKeys(GtkWindow* window, WebKitWebView* view, FindBar& find, bool close_by_key);
  ~WindowKeys();
  WindowKeys(const WindowKeys&) = delete;
  WindowKeys& operator=(const WindowKeys&) = delete;

 private:
  // True when the key was one of ours; `before_page` tells which of the two
  // handlers asks (see the constructor).
  bool handle(const GdkEventKey& event, bool before_page);
  void print();

  GtkWindow* window_;
  WebKitWebView* view_;
  SignalConnections signals_;
  FindBar& find_;
  bool close_by_key_;
};

}  // namespace quillora::gtk
