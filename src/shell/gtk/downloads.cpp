#include "shell/gtk/downloads.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

namespace fs = std::filesystem;

// What one download remembers between its start and its end.
struct Tracked {
  std::weak_ptr<WebWindow> window;
  std::string url;  // as first reported, so that both hook calls name the same download
  bool failed = false;
};

Tracked* tracked(WebKitDownload* download) {
  return static_cast<Tracked*>(g_object_get_data(G_OBJECT(download), "quillora-download"));
}

bool something_at(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// A free path for `name` in `folder`: the name itself, else "stem (n).ext".
std::optional<fs::path> unused_path(const fs::path& folder, const fs::path& name) {
  if (!something_at(folder / name)) return folder / name;
  const auto stem = name.stem().string();
  const auto extension = name.extension().string();
  for (int n = 1; n < 1000; ++n) {
    fs::path candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!something_at(candidate)) return candidate;
  }
  return std::nullopt;
}

// Downloads of pop-ups have no hook. WebKit's own choice of destination
// would delete a file of the same name, so a free name is chosen here.
gboolean save_without_hook(GtkShell& shell, WebKitDownload* download, const char* suggested) {
  fs::path name = fs::path(suggested && *suggested ? suggested : "descarga").filename();
  if (name.empty() || name == "." || name == "..") name = "descarga";
  auto path = unused_path(shell.downloads_dir().value_or(shell.temp_dir()), name);
  if (!path) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path->c_str());
  return TRUE;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  Tracked* t = tracked(download);
  auto w = t ? t->window.lock() : nullptr;
  if (!w || !w->spec.download.requested) return save_without_hook(*shell, download, suggested);

  auto folder = shell->downloads_dir().value_or(shell->temp_dir());
  fs::path destination = folder / (suggested && *suggested ? suggested : "descarga");
  if (!w->spec.download.requested(t->url, destination)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // WebKit deletes whatever is at a destination it cannot create: never
  // give it a path where something already exists.
  if (destination.empty() || something_at(destination)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, destination.c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
  if (Tracked* t = tracked(download)) t->failed = true;
}

void on_finished(WebKitDownload* download, gpointer) {
  Tracked* t = tracked(download);
  auto w = t ? t->window.lock() : nullptr;
  if (!w || !w->spec.download.finished) return;  // the window closed meanwhile
  std::optional<fs::path> saved;
  if (!t->failed) {
    if (const char* destination = webkit_download_get_destination(download)) {
      g_autofree char* path = g_str_has_prefix(destination, "file:")
                                  ? g_filename_from_uri(destination, nullptr, nullptr)
                                  : g_strdup(destination);
      if (path) saved = fs::path(path);
    }
  }
  w->spec.download.finished(t->url, saved, !t->failed);
}

void on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* shell = static_cast<GtkShell*>(data);
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto window = view ? shell->window_by_view(view) : nullptr;
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), shell);
  if (!window) {
    // A pop-up's download: no hook, and a pop-up opened only for it goes away.
    if (view) close_blank_popup(view);
    return;
  }
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_object_set_data_full(G_OBJECT(download), "quillora-download",
                         new Tracked{window, uri ? uri : "", false},
                         [](gpointer p) { delete static_cast<Tracked*>(p); });
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void watch_downloads(GtkShell& shell) {
  g_signal_connect(shell.context(), "download-started", G_CALLBACK(on_started), &shell);
}

}  // namespace quillora::gtk
