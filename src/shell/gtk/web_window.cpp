#include "shell/gtk/web_window.h"

#include <cmath>
#include <limits>

#include "shell/bridge_page.h"
#include "shell/gtk/action_strip.h"
#include "shell/gtk/bridge.h"
#include "shell/gtk/document_script.h"
#include "shell/gtk/download_gestures.h"
#include "shell/gtk/files_into_page.h"
#include "shell/gtk/find_bar.h"
#include "shell/gtk/geometry_keeper.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/load_reports.h"
#include "shell/gtk/navigation_reports.h"
#include "shell/gtk/notice_bar.h"
#include "shell/gtk/page_permissions.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/user_zoom.h"
#include "shell/gtk/web_process_recovery.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window_keys.h"

namespace quillora::gtk {
namespace {

GdkRGBA to_gdk(shell::Rgba c) {
  return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

void paint_window_background(GtkWindow* window, shell::Rgba c) {
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  g_autofree char* rule = g_strdup_printf("window { background-color: rgba(%d,%d,%d,%g); }", c.r,
                                          c.g, c.b, c.a / 255.0);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void center_on_primary_monitor(GtkWindow* window, shell::Size size) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  gtk_window_move(window, area.x + (area.width - size.width) / 2,
                  area.y + (area.height - size.height) / 2);
}

// Unlike the window's own scripts, this one also runs in the pop-ups that
// run them because a page of the window opened them with a link back to it.
void add_opener_script(WebKitUserContentManager* content, const std::string& source) {
  if (source.empty()) return;
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
}

void add_init_script(WebKitUserContentManager* content, const std::string& source) {
  if (source.empty()) return;
  const std::string guarded = shell::only_in_own_windows(source);
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(guarded.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
}

}  // namespace

WebWindow::WebWindow(Key, GtkShell& shell, shell::WindowSpec spec)
    : spec_(std::move(spec)), shell_(shell) {}

std::shared_ptr<WebWindow> WebWindow::open(GtkShell& shell, shell::WindowSpec spec,
                                           const std::string& content_url) {
  auto w = std::make_shared<WebWindow>(Key{}, shell, std::move(spec));
  w->handle_ = std::make_shared<WindowHandle>(w, w->spec_.label);
  w->build(content_url);
  return w;
}

void WebWindow::build(const std::string& content_url) {
  // The bridge goes first so that the page script finds it at document start.
  content_ = webkit_user_content_manager_new();
  bridge_ = std::make_unique<Bridge>(shell_, spec_.label, spec_.bridge_origin, content_);
  add_init_script(content_, spec_.init_script);
  // Last: the window's own scripts have already seen whether the document
  // has an opener.
  add_opener_script(content_, spec_.opener_script);

  // A window that shares its web process gets a view related to another
  // window's: one web process for both while they show the same site. Unlike
  // a pop-up's, a view made this way runs only the scripts and message
  // handlers of its own content manager, so the window keeps its own kind,
  // bridge and secrets. If the other view's process has died, the new view
  // starts a process of its own.
  view_ =
      make_web_view(shell_.context(),
                    spec_.share_web_process ? shell_.view_to_share_process() : nullptr, content_);
  note_navigation_gestures(view_);  // before the navigation reports' handler
  const GdkRGBA background = to_gdk(spec_.background);
  webkit_web_view_set_background_color(view_, &background);
  bridge_->arm(view_);
  if (spec_.user_zoom) {
    zoom_ = std::make_unique<UserZoom>(
        view_, zoom_memory_file(shell_.options().app_id, spec_.zoom_memory));
  }
  navigation_ = std::make_unique<NavigationReports>(shell_, view_, spec_);
  load_reports_ = std::make_unique<LoadReports>(view_, spec_);
  permissions_ = std::make_unique<PagePermissions>(view_, spec_);
  signals_.connect(view_, "notify::title", G_CALLBACK(on_title), this);

  window_ = GTK_WINDOW(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  gtk_window_set_title(window_, spec_.title.c_str());
  paint_window_background(window_, spec_.background);
  gtk_window_set_default_size(window_, spec_.inner_size.width, spec_.inner_size.height);
  if (spec_.min_inner_size.width > 0 || spec_.min_inner_size.height > 0) {
    GdkGeometry hints{};
    hints.min_width = spec_.min_inner_size.width;
    hints.min_height = spec_.min_inner_size.height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  find_bar_ = std::make_unique<FindBar>(view_);  // holds the view below its bar
  // The page (with its find bar) fills the window; the box leaves room for a
  // notice above it.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box), find_bar_->widget(), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  recovery_ = std::make_unique<WebProcessRecovery>(view_, GTK_BOX(box), content_url, spec_);
  notice_bar_ = std::make_unique<NoticeBar>(GTK_BOX(box));
  strip_ = std::make_unique<ActionStrip>(GTK_BOX(box));
  // A standing state of the window rather than news: told as a bar, not an
  // alert that interrupts.
  page_strip_ = std::make_unique<ActionStrip>(GTK_BOX(box), ATK_ROLE_INFO_BAR);
  keys_ = std::make_unique<WindowKeys>(window_, view_, *find_bar_, spec_.close_by_key);
  files_into_page_ = std::make_unique<FilesIntoPage>(
      view_, [this](std::string_view text) { notice_bar_->show(text); });
  if (spec_.center) center_on_primary_monitor(window_, spec_.inner_size);
  if (spec_.remember_geometry) geometry_ = keep_geometry(window_, shell_.options().app_id);

  signals_.connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
  signals_.connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
  signals_.connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  gtk_application_add_window(shell_.application(), window_);

  webkit_web_view_load_uri(view_, content_url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_));
}

WebWindow::~WebWindow() {
  // Each feature drops its own signal handlers; the last of them goes
  // before the view and the window it follows.
  geometry_.reset();
  files_into_page_.reset();
  keys_.reset();
  page_strip_.reset();
  strip_.reset();
  notice_bar_.reset();
  recovery_.reset();
  find_bar_.reset();
  load_reports_.reset();
  permissions_.reset();
  navigation_.reset();
  zoom_.reset();
  bridge_.reset();
  signals_.disconnect_all();
  g_object_unref(view_);
  g_object_unref(content_);
  g_object_unref(window_);
  trace_teardown("window " + spec_.label);
}

void WebWindow::navigate(const std::string& url) {
  bridge_->expect_next_document();
  webkit_web_view_load_uri(view_, url.c_str());
}

void WebWindow::show_notice(std::string_view text) { notice_bar_->show(text); }

void WebWindow::show_strip(shell::Strip strip) { strip_->show(std::move(strip)); }

void WebWindow::hide_strip() { strip_->hide(); }

void WebWindow::show_page_strip(shell::Strip strip) { page_strip_->show(std::move(strip)); }

void WebWindow::hide_page_strip() { page_strip_->hide(); }

bool WebWindow::document_settled() const { return bridge_->document_settled(); }

const std::string& WebWindow::document_address() const { return bridge_->document_address(); }

void WebWindow::deliver_command(std::string name, std::string args_json, shell::Reply reply,
                                std::string page_url) {
  bridge_->deliver(std::move(name), std::move(args_json), std::move(reply), std::move(page_url));
}

void WebWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  if (!w->spec_.title_changed) return;
  const char* title = webkit_web_view_get_title(view);
  w->spec_.title_changed(title ? title : "");
}

gboolean WebWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  if (auto* delegate = w->shell_.delegate()) {
    // Keep the window alive through the handler, which may close windows.
    auto keep = w->shell_.window_by_view(w->view_);
    delegate->window_event(
        *w->handle_, event->in ? shell::WindowEvent::kFocusGained : shell::WindowEvent::kFocusLost);
  }
  return FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // Kept through the handler; the shell's list no longer has it.
  auto keep = w->shell_.window_by_view(w->view_);
  w->shell_.forget_window(w);
  if (auto* delegate = w->shell_.delegate(); delegate && keep) {
    delegate->window_event(*w->handle_, shell::WindowEvent::kClosed);
  }
}  // the last owner goes here: the window is gone from here on

// --- the handle ---

std::optional<std::string> WindowHandle::url() const {
  auto w = window_.lock();
  if (!w || !w->document_settled()) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(w->view());
  if (!uri) return std::nullopt;
  return std::string(uri);
}

std::optional<std::string> WindowHandle::document_url() const {
  auto w = window_.lock();
  if (!w || w->document_address().empty()) return std::nullopt;
  return w->document_address();
}

std::optional<bool> WindowHandle::focused() const {
  auto w = window_.lock();
  if (!w) return std::nullopt;
  return gtk_window_is_active(w->window()) != FALSE;
}

std::optional<double> WindowHandle::scale_factor() const {
  auto w = window_.lock();
  if (!w) return std::nullopt;
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w->window())));
}

std::optional<shell::Point> WindowHandle::outer_position() const {
  auto w = window_.lock();
  if (!w) return std::nullopt;
  int x = 0, y = 0;
  gtk_window_get_position(w->window(), &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w->window()));
  return shell::Point{x * scale, y * scale};
}

bool WindowHandle::move_to(shell::Point physical) {
  auto w = window_.lock();
  if (!w) return false;
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(w->window()));
  gtk_window_move(w->window(), static_cast<int>(std::floor(physical.x / scale)),
                  static_cast<int>(std::floor(physical.y / scale)));
  return true;
}

bool WindowHandle::set_title(std::string_view title) {
  auto w = window_.lock();
  if (!w) return false;
  gtk_window_set_title(w->window(), std::string(title).c_str());
  return true;
}

bool WindowHandle::navigate(std::string_view url) {
  auto w = window_.lock();
  if (!w) return false;
  w->navigate(std::string(url));
  return true;
}

bool WindowHandle::evaluate_script(std::string_view script) {
  auto w = window_.lock();
  if (!w) return false;
  // The rules decided on the document committed last; a later one gets nothing.
  const auto guarded = script_for_document(w->document_address(), script);
  if (!guarded) return false;
  webkit_web_view_evaluate_javascript(w->view(), guarded->c_str(),
                                      static_cast<gssize>(guarded->size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return true;
}

bool WindowHandle::unminimize() {
  auto w = window_.lock();
  if (!w) return false;
  gtk_window_deiconify(w->window());
  return true;
}

bool WindowHandle::show() {
  auto w = window_.lock();
  if (!w) return false;
  gtk_widget_show(GTK_WIDGET(w->window()));
  return true;
}

bool WindowHandle::show_notice(std::string_view text) {
  auto w = window_.lock();
  if (!w) return false;
  w->show_notice(text);
  return true;
}

bool WindowHandle::show_strip(shell::Strip strip) {
  auto w = window_.lock();
  if (!w) return false;
  w->show_strip(std::move(strip));
  return true;
}

bool WindowHandle::hide_strip() {
  auto w = window_.lock();
  if (!w) return false;
  w->hide_strip();
  return true;
}

bool WindowHandle::show_page_strip(shell::Strip strip) {
  auto w = window_.lock();
  if (!w) return false;
  w->show_page_strip(std::move(strip));
  return true;
}

bool WindowHandle::hide_page_strip() {
  auto w = window_.lock();
  if (!w) return false;
  w->hide_page_strip();
  return true;
}

bool WindowHandle::focus() {
  auto w = window_.lock();
  if (!w) return false;
  gtk_window_present_with_time(w->window(), gtk_get_current_event_time());
  return true;
}

}  // namespace quillora::gtk
