#include "shell/gtk/download_watch.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/downloads.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

namespace fs = std::filesystem;

// What one download remembers between its start and its end.
struct Tracked {
  std::weak_ptr<WebWindow> window;  // none for a pop-up's download
  std::string url;  // as first reported, so that both hook calls name the same download
  // A pop-up's download holds its name here; a window's, in its hook.
  DownloadReservations::Hold hold;
  bool failed = false;
};

Tracked* tracked(WebKitDownload* download) {
  return static_cast<Tracked*>(g_object_get_data(G_OBJECT(download), "quillora-download"));
}

// WebKit fails a download whose destination exists and then deletes the
// file there: it is never given such a path.
void save_at(WebKitDownload* download, const fs::path& path) {
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  Tracked& t = *tracked(download);
  const fs::path folder = shell->downloads_dir().value_or(shell->temp_dir());
  const fs::path proposed = folder / fs::path(suggested ? suggested : "").filename();
  auto w = t.window.lock();

  if (!w || !w->spec.download.requested) {
    // A pop-up's download has no hook: a free name as the windows' downloads
    // get, reserved in the same set, never WebKit's default, which would
    // delete a file of that name.
    auto reservations = process_download_reservations();
    const fs::path chosen =
        choose_download_destination(folder, proposed, t.url, [&](const fs::path& path) {
          return reservations->reserved(path) || something_exists(path);
        });
    t.hold = reservations->reserve(chosen);
    save_at(download, chosen);
    return TRUE;
  }

  fs::path destination = proposed;
  if (!w->spec.download.requested(t.url, destination) || destination.empty() ||
      something_exists(destination)) {
    webkit_download_cancel(download);  // reported to the hook as failed
    return TRUE;
  }
  save_at(download, destination);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) { tracked(download)->failed = true; }

void on_finished(WebKitDownload* download, gpointer) {
  Tracked& t = *tracked(download);
  t.hold = {};
  auto w = t.window.lock();
  if (!w || !w->spec.download.finished) return;  // a pop-up's, or the window closed meanwhile
  std::optional<fs::path> saved;
  if (!t.failed) {
    if (const char* destination = webkit_download_get_destination(download)) {
      g_autofree char* path = g_str_has_prefix(destination, "file:")
                                  ? g_filename_from_uri(destination, nullptr, nullptr)
                                  : g_strdup(destination);
      if (path) saved = fs::path(path);
    }
  }
  w->spec.download.finished(t.url, saved, !t.failed);
}

void on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto window = view ? shell->window_by_view(view) : nullptr;
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_object_set_data_full(G_OBJECT(download), "quillora-download",
                         new Tracked{window, uri ? uri : "", {}, false},
                         [](gpointer p) { delete static_cast<Tracked*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), shell);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
  // A pop-up opened only for this download goes away.
  if (!window && view) close_blank_popup(view);
}

}  // namespace

void watch_downloads(GtkShell& shell) {
  g_signal_connect(shell.context(), "download-started", G_CALLBACK(on_started), &shell);
}

}  // namespace quillora::gtk
