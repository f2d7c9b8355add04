// Files handed to the page as a browser hands them: an image pasted with
// Ctrl+V (or Shift+Insert) reaches the page's paste event in
// clipboardData.files, and files dropped from another program reach its
// drop event in dataTransfer.files. WebKitGTK gives the page neither (the
// paste event's data is empty, the drop's has only the files' addresses),
// so this reads them in the UI process and dispatches the same events with
// the files in the page. A drop goes to the page only when the element
// under the pointer takes it (its dragover is cancelled), as in a browser;
// a drop that no element takes loads nothing. Only regular files go to the
// page, checked before they are read (shell/page_files.h); the window tells
// of each drop or paste that left files out.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/signal_connections.h"
#include "shell/page_files.h"

namespace quillora::gtk {

class FilesIntoPage {
 public:
  // `view` is kept referenced while this object lives; `tell` shows the
  // window's notice.
  FilesIntoPage(WebKitWebView* view, std::function<void(std::string_view)> tell);
  ~FilesIntoPage();
  FilesIntoPage(const FilesIntoPage&) = delete;
  FilesIntoPage& operator=(const FilesIntoPage&) = delete;

 private:
  static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static void on_drag_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                           GtkSelectionData* data, guint info, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                               guint time, gpointer self);

  WebKitWebView* view_;
  std::function<void(std::string_view)> tell_;
  SignalConnections signals_;
  // The local files of the drag in progress, as its data arrived for WebKit.
  const GdkDragContext* drag_ = nullptr;
  std::vector<std::string> dragged_files_;
};

// The script that dispatches `event` ("paste", or "drop" at a point) with
// the files, each (name, MIME type, bytes), in the page.
std::string paste_files_script(const std::vector<std::string>& files_js);
std::string drop_files_script(const std::vector<std::string>& files_js, double x, double y);
// One file as the scripts take it: [name, type, base64 bytes].
std::string file_js(std::string_view name, std::string_view mime_type, std::string_view bytes);

}  // namespace quillora::gtk
