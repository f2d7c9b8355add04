#include "shell/gtk/download_watch.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "shell/app.h"
#include "shell/gtk/download_gestures.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTrackedKey = "quillora-download";

// What one download remembers between its start and its end.
struct Tracked {
  // The hook that decides its destination and hears of its end: its
  // window's, or the application's for a pop-up's download. Empty when
  // nothing can take it (the application is not running).
  shell::DownloadHook hook;
  std::string url;            // as first reported, so that both hook calls name the same download
  bool user_gesture = false;  // a click or key of the user led to it
  bool failed = false;
};

Tracked* tracked(WebKitDownload* download) {
  return static_cast<Tracked*>(g_object_get_data(G_OBJECT(download), kTrackedKey));
}

// WebKit fails a download whose destination exists and then deletes the
// file there: it is never given such a path.
void save_at(WebKitDownload* download, const fs::path& path) {
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
}

// Anything at all, a dangling link included.
bool something_at(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// The hook for a download started in `view` (none for one that no page started).
shell::DownloadHook hook_for(GtkShell& shell, WebKitWebView* view) {
  if (auto window = view ? shell.window_by_view(view) : nullptr) {
    if (window->download_hook().requested) return window->download_hook();
  }
  // A pop-up's: the program never addresses its windows, so the rules say
  // where its files go.
  if (auto* delegate = shell.delegate()) return delegate->popup_download();
  return {};
}

}  // namespace

DownloadWatch::DownloadWatch(GtkShell& shell) : shell_(shell) {
  signals_.connect(shell_.context(), "download-started", G_CALLBACK(on_started), this);
}

DownloadWatch::~DownloadWatch() {
  signals_.disconnect_all();
  trace_teardown("downloads");
}

void DownloadWatch::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<DownloadWatch*>(data);
  WebKitWebView* view = webkit_download_get_web_view(download);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_object_set_data_full(G_OBJECT(download), kTrackedKey,
                         new Tracked{hook_for(self->shell_, view), uri ? uri : "",
                                     take_download_gesture(view, uri), false},
                         [](gpointer p) { delete static_cast<Tracked*>(p); });
  self->signals_.connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  self->signals_.connect(download, "failed", G_CALLBACK(on_failed), self);
  self->signals_.connect(download, "finished", G_CALLBACK(on_finished), self);
  // A pop-up opened only for this download goes away.
  if (view && !self->shell_.window_by_view(view)) close_blank_popup(view);
}

gboolean DownloadWatch::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                              gpointer) {
  Tracked& t = *tracked(download);
  // The hook reads the proposed name and chooses the folder.
  fs::path destination = fs::path(suggested ? suggested : "").filename();
  // Never WebKit's default, which would delete a file of that name.
  if (!t.hook.requested || !t.hook.requested(t.url, destination, t.user_gesture) ||
      destination.empty() || !destination.is_absolute() || something_at(destination)) {
    webkit_download_cancel(download);  // reported to the hook as failed
    return TRUE;
  }
  save_at(download, destination);
  return TRUE;
}

void DownloadWatch::on_failed(WebKitDownload* download, GError*, gpointer) {
  tracked(download)->failed = true;
}

void DownloadWatch::on_finished(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<DownloadWatch*>(data);
  // The last signal of a download: this one needs nothing more.
  self->signals_.disconnect(download);
  Tracked& t = *tracked(download);
  if (!t.hook.finished) return;
  std::optional<fs::path> saved;
  if (!t.failed) {
    if (const char* destination = webkit_download_get_destination(download)) {
      g_autofree char* path = g_str_has_prefix(destination, "file:")
                                  ? g_filename_from_uri(destination, nullptr, nullptr)
                                  : g_strdup(destination);
      if (path) saved = fs::path(path);
    }
  }
  t.hook.finished(t.url, saved, !t.failed);
}

}  // namespace quillora::gtk
