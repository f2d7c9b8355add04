// Downloads of the shared web context: each is reported to the download hook
// of the window whose page started it, or, for a pop-up's, to the hook that
// the application gives for pop-ups. The hooks choose where files go.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class GtkShell;

class DownloadWatch {
 public:
  // Watches the downloads of `shell`'s web context, which must outlive this object.
  explicit DownloadWatch(GtkShell& shell);
  ~DownloadWatch();
  DownloadWatch(const DownloadWatch&) = delete;
  DownloadWatch& operator=(const DownloadWatch&) = delete;

 private:
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void on_failed(WebKitDownload* download, GError*, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);

  GtkShell& shell_;
  // The context's, and each download's until it finishes (or goes).
  SignalConnections signals_;
};

}  // namespace quillora::gtk
