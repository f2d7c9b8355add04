// Downloads of the shared web context: each is reported once, at its start,
// to the download hook of the window or pop-up whose page started it, with
// that view's committed document; the answer's calls choose where the file
// goes and hear how it ended.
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
