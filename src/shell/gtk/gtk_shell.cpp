#include "shell/gtk/gtk_shell.h"

#include <algorithm>

#include "shell/gtk/download_watch.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/notification_sender.h"
#include "shell/gtk/spelling.h"
#include "shell/gtk/ui_thread.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {

GtkShell::GtkShell(GtkApplication* app, WebKitWebContext* context, const shell::RunOptions& options)
    : app_(app),
      context_(context),
      options_(options),
      notifications_(std::make_unique<NotificationSender>(
          G_APPLICATION(app), options.app_id,
          [this](const std::string& tag) {
            if (delegate_) delegate_->tagged_notification_clicked(tag);
          })),
      downloads_(std::make_unique<DownloadWatch>(*this)),
      spelling_(std::make_unique<Spelling>(context)) {}

GtkShell::~GtkShell() {
  spelling_.reset();
  downloads_.reset();  // it follows the context's signals
  g_object_unref(context_);
  trace_teardown("shell");
}

shell::Expected<std::shared_ptr<shell::Window>> GtkShell::create_window(shell::WindowSpec spec) {
  if (spec.label.empty()) return shell::Error{"una ventana necesita una etiqueta"};
  if (window_by_label(spec.label)) {
    return shell::Error{"ya existe una ventana con la etiqueta " + spec.label};
  }
  std::string url = spec.content.address;
  if (spec.content.kind == shell::Content::Kind::kAsset) {
    std::string_view path = spec.content.address;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    url = options_.asset_scheme + "://" + options_.asset_host + "/" + std::string(path);
  }
  auto window = WebWindow::open(*this, std::move(spec), url);
  windows_.push_back(window);
  return window->handle();
}

std::shared_ptr<shell::Window> GtkShell::find_window(std::string_view label) {
  auto window = window_by_label(label);
  return window ? window->handle() : nullptr;
}

std::vector<std::shared_ptr<shell::Window>> GtkShell::windows() {
  std::vector<std::shared_ptr<shell::Window>> handles;
  for (const auto& w : windows_) handles.push_back(w->handle());
  return handles;
}

bool GtkShell::post(std::function<void()> task) { return post_to_ui(std::move(task)); }

std::optional<std::string> GtkShell::url_of(std::string_view label) {
  // Shared with the UI task, which may still run after a waiting caller gave up.
  auto answer = std::make_shared<std::optional<std::string>>();
  std::string wanted(label);
  if (!run_on_ui_and_wait([this, answer, wanted] {
        if (auto w = find_window(wanted)) *answer = w->url();
      })) {
    return std::nullopt;
  }
  return *answer;
}

std::shared_ptr<WebWindow> GtkShell::window_by_label(std::string_view label) const {
  for (const auto& w : windows_) {
    if (w->label() == label) return w;
  }
  return nullptr;
}

std::shared_ptr<WebWindow> GtkShell::window_by_view(WebKitWebView* view) const {
  for (const auto& w : windows_) {
    if (w->view() == view) return w;
  }
  return nullptr;
}

WebKitWebView* GtkShell::view_to_share_process() const {
  for (const auto& w : windows_) {
    if (w->shares_web_process()) return w->view();
  }
  return nullptr;
}

void GtkShell::forget_window(const WebWindow* window) {
  std::erase_if(windows_, [window](const auto& w) { return w.get() == window; });
}

void GtkShell::add_popup(GtkWindow* popup) {
  popups_.push_back(popup);
  g_signal_connect(popup, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) {
                     std::erase(static_cast<GtkShell*>(self)->popups_, GTK_WINDOW(widget));
                   }),
                   this);
}

}  // namespace quillora::gtk
