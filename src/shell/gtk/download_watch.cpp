#include "shell/gtk/download_watch.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "app/downloads.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

namespace fs = std::filesystem;

// Destinations handed to downloads that are still running; used on the UI
// thread only. WebKit fails a download whose destination exists and then
// deletes the file there, so no two running downloads may share one.
std::set<fs::path>& in_progress() {
  static std::set<fs::path> paths;
  return paths;
}

// What one download remembers between its start and its end.
struct Tracked {
  std::weak_ptr<WebWindow> window;  // none for a pop-up's download
  std::string url;  // as first reported, so that both hook calls name the same download
  std::optional<fs::path> destination;
  bool failed = false;

  void release() {
    if (destination) in_progress().erase(*destination);
  }
  ~Tracked() { release(); }
};

Tracked* tracked(WebKitDownload* download) {
  return static_cast<Tracked*>(g_object_get_data(G_OBJECT(download), "quillora-download"));
}

bool taken(const fs::path& path) {
  std::error_code ec;
  const bool exists = fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
  return exists || in_progress().contains(path);
}

void save_at(WebKitDownload* download, Tracked& t, const fs::path& path) {
  t.destination = path;
  in_progress().insert(path);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
}

fs::path suggested_name(const char* suggested) {
  fs::path name = fs::path(suggested && *suggested ? suggested : "descarga").filename();
  if (name.empty() || name == "." || name == "..") name = "descarga";
  return name;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  Tracked& t = *tracked(download);
  const fs::path folder = shell->downloads_dir().value_or(shell->temp_dir());
  auto w = t.window.lock();

  if (!w || !w->spec.download.requested) {
    // A pop-up's download has no hook: a free name as the windows' downloads
    // get, never WebKit's default, which would delete a file of that name.
    save_at(download, t, choose_download_path(folder, suggested_name(suggested).string(), taken));
    return TRUE;
  }

  fs::path destination = folder / suggested_name(suggested);
  if (!w->spec.download.requested(t.url, destination) || destination.empty() ||
      taken(destination)) {
    webkit_download_cancel(download);  // reported to the hook as failed
    return TRUE;
  }
  save_at(download, t, destination);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) { tracked(download)->failed = true; }

void on_finished(WebKitDownload* download, gpointer) {
  Tracked& t = *tracked(download);
  t.release();
  t.destination.reset();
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
                         new Tracked{window, uri ? uri : "", std::nullopt, false},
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
