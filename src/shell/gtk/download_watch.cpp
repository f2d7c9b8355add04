#include "shell/gtk/download_watch.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "shell/gtk/download_gestures.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTrackedKey = "quillora-download";

// What one download remembers between its start and its end: the rules'
// answer for it, whose calls are about this download alone. Empty when
// nothing can take it (the application is not running).
struct Tracked {
  shell::Download answer;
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

// The rules' answer for a download started in `view`, asked once with what
// the back end knows at its start: the window's committed top-level
// document now, not whichever commits before the file's name arrives. A
// download that no window or pop-up started gets none.
shell::Download ask_rules(GtkShell& shell, WebKitWebView* view, const char* uri) {
  shell::DownloadStart start;
  start.url = uri ? uri : "";
  start.user_gesture = take_download_gesture(view, uri);
  const shell::DownloadHook* hook = nullptr;
  if (auto window = view ? shell.window_by_view(view) : nullptr) {
    hook = &window->download_hook();
    if (!window->document_address().empty()) start.document_url = window->document_address();
  } else {
    for (const auto& popup : shell.popups()) {
      if (view && popup->view() == view) {
        hook = &popup->download_hook();
        start.document_url = popup->document_url();
      }
    }
  }
  if (!hook || !*hook) return {};
  return (*hook)(start);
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
  auto* t = new Tracked{ask_rules(self->shell_, view, uri), false};
  g_object_set_data_full(G_OBJECT(download), kTrackedKey, t,
                         [](gpointer p) { delete static_cast<Tracked*>(p); });
  self->signals_.connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  self->signals_.connect(download, "failed", G_CALLBACK(on_failed), self);
  self->signals_.connect(download, "finished", G_CALLBACK(on_finished), self);
  // A pop-up opened only for this download goes away.
  if (view && !self->shell_.window_by_view(view)) close_blank_popup(view);
  if (!t->answer.destination) webkit_download_cancel(download);  // reported as failed
}

gboolean DownloadWatch::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                              gpointer) {
  Tracked& t = *tracked(download);
  // The rules read the proposed name and choose the folder.
  fs::path destination = fs::path(suggested ? suggested : "").filename();
  // Never WebKit's default, which would delete a file of that name.
  if (!t.answer.destination || !t.answer.destination(destination) || destination.empty() ||
      !destination.is_absolute() || something_at(destination)) {
    webkit_download_cancel(download);  // reported to the rules as failed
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
  if (!t.answer.finished) return;
  std::optional<fs::path> saved;
  if (!t.failed) {
    if (const char* destination = webkit_download_get_destination(download)) {
      g_autofree char* path = g_str_has_prefix(destination, "file:")
                                  ? g_filename_from_uri(destination, nullptr, nullptr)
                                  : g_strdup(destination);
      if (path) saved = fs::path(path);
    }
  }
  t.answer.finished(saved, !t.failed);
}

}  // namespace quillora::gtk
