/*
 * Keeps the lists of open windows and pop-ups and answers the program's requests, either from
 * those lists or by passing them to a helper. A window enters windows_ through create_window() and
 * leaves through forget_window(); pop-ups have their own pair, add_popup() and forget_popup().
 * Delayed tasks are GLib timeout sources whose ids stay in timers_ until they fire, so the
 * destructor can cancel the rest. The lists have no lock, and post_after() refuses calls from
 * other threads.
 */
#include "shell/gtk/gtk_shell.h"

#include <algorithm>

#include "shell/gtk/desktop.h"
#include "shell/gtk/download_watch.h"
#include "shell/gtk/launcher_badge.h"
#include "shell/gtk/notification_sender.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/spelling.h"
#include "shell/gtk/system_events.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/ui_thread.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {

// Members are built in the order the class declares them, and timers_ comes after the helpers that
// receive *this, so a helper's constructor must not call post_after(). No reference is added to
// the context here; the destructor releases the one handed over.
GtkShell::GtkShell(GtkApplication* app, WebKitWebContext* context, const shell::RunOptions& options)
    : app_(app),
      context_(context),
      options_(options),
      notifications_(std::make_unique<NotificationSender>(G_APPLICATION(app), options.app_id)),
      downloads_(std::make_unique<DownloadWatch>(*this)),
      spelling_(std::make_unique<Spelling>(context)),
      system_events_(std::make_unique<SystemEvents>(*this)) {}

GtkShell::~GtkShell() {
  popups_.clear();  // each drops its features' signal handlers and its hooks
  system_events_.reset();
  // Tasks still waiting are dropped with what they hold.
  for (const guint timer : timers_) g_source_remove(timer);
  // Removing a source runs its destroy function, which deletes the Timer and its task but does not
  // touch this list, so the loop can walk it unchanged.
  timers_.clear();
  spelling_.reset();
  downloads_.reset();  // it follows the context's signals
  g_object_unref(context_);
  trace_teardown("shell");
}

shell::Expected<std::shared_ptr<shell::Window>> GtkShell::create_window(shell::WindowSpec spec) {
  if (spec.label.empty()) return shell::Error{"una ventana necesita una etiqueta"};
  // Labels stay unique because of this check, so window_by_label() can stop at its first match.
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
  // Added only after open() returns, so lookups made while the window is being opened do not find
  // it.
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

namespace {

struct Timer {
  std::vector<guint>* timers;
  std::function<void()> task;
  guint source = 0;
};

}  // namespace

bool GtkShell::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  // A delay of 0 is accepted, but the task still runs from the main loop and not inside this call.
  if (!on_ui_thread() || delay.count() < 0) return false;
  auto* timer = new Timer{&timers_, std::move(task)};
  // The delay is capped at G_MAXUINT, 4294967295 ms or about 49.7 days, since a plain cast would
  // wrap a longer one to a short wait. The callback needs the main loop on this same thread, so
  // the id is stored in both places before it can run.
  timer->source = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::min<std::int64_t>(delay.count(), G_MAXUINT)),
      [](gpointer data) {
        auto* t = static_cast<Timer*>(data);
        // With the id gone, a task that ends up destroying the shell does not make the destructor
        // remove the source now running.
        std::erase(*t->timers, t->source);  // before the task, which may schedule again
        t->task();
        return G_SOURCE_REMOVE;
      },
      timer, [](gpointer data) { delete static_cast<Timer*>(data); });
  timers_.push_back(timer->source);
  return true;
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
    // Windows are appended on creation and erasing keeps their order, so the first match is the
    // oldest.
    if (w->shares_web_process()) return w->view();
  }
  return nullptr;
}

void GtkShell::forget_window(const WebWindow* window) {
  std::erase_if(windows_, [window](const auto& w) { return w.get() == window; });
}

Popup& GtkShell::add_popup(WebKitWebView* view, const std::string& first_address) {
  // The list holds pointers, so the returned reference survives growth of the vector and is good
  // until forget_popup().
  return *popups_.emplace_back(std::make_unique<Popup>(*this, view, first_address));
}

void GtkShell::forget_popup(const Popup* popup) {
  // Taken out of the list before it dies: its destruction may destroy more.
  auto found = std::find_if(popups_.begin(), popups_.end(),
                            [popup](const auto& p) { return p.get() == popup; });
  if (found == popups_.end()) return;
  // The object dies when this local goes out of scope, after the emptied slot is erased, so a
  // nested forget_popup() finds a consistent list.
  auto dying = std::move(*found);
  popups_.erase(found);
}

bool GtkShell::notify(const shell::Notification& notification) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->send(notification);
}

bool GtkShell::withdraw_notification(std::string_view tag) {
  if (!g_application_get_is_registered(G_APPLICATION(app_))) return false;
  return notifications_->withdraw(tag);
}

bool GtkShell::show_in_folder(const std::filesystem::path& file) {
  return show_in_file_manager(G_APPLICATION(app_), file);
}

bool GtkShell::set_badge(std::uint32_t count) {
  return send_launcher_count(G_APPLICATION(app_), options_.app_id, count);
}

bool GtkShell::open_external(std::string_view url) { return open_with_default_handler(url); }

std::optional<std::filesystem::path> GtkShell::downloads_dir() { return user_downloads_folder(); }

}  // namespace quillora::gtk
