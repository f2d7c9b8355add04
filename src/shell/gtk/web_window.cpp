#include "shell/gtk/web_window.h"

#include <cmath>
#include <limits>

#include "shell/gtk/bridge.h"
#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/find_bar.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/navigation_policy.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/web_process_recovery.h"
#include "shell/gtk/window_geometry.h"
#include "shell/gtk/window_keys.h"
#include "shell/gtk/zoom.h"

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

void add_init_script(WebKitUserContentManager* content, const std::string& source) {
  if (source.empty()) return;
  const std::string guarded = only_in_own_windows(source);
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(guarded.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  if (!w->spec.title_changed) return;
  const char* title = webkit_web_view_get_title(view);
  w->spec.title_changed(title ? title : "");
}

gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  if (auto* delegate = w->shell->delegate()) {
    // Keep the window alive through the handler, which may close windows.
    auto keep = w->shell->window_by_view(w->view);
    delegate->window_event(
        *w->handle, event->in ? shell::WindowEvent::kFocusGained : shell::WindowEvent::kFocusLost);
  }
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  w->shell->forget_window(w);  // the last owner: the window is gone from here on
}

}  // namespace

WebWindow::~WebWindow() {
  geometry.reset();
  keys.reset();
  find_bar.reset();
  recovery.reset();
  g_signal_handlers_disconnect_by_data(view, this);
  g_signal_handlers_disconnect_by_data(content, this);
  g_signal_handlers_disconnect_by_data(window, this);
  g_object_unref(view);
  g_object_unref(content);
  g_object_unref(window);
  trace_teardown("window " + spec.label);
}

bool WebWindow::document_settled() const {
  // A load that ends without any event of ours (a same-document move) leaves
  // the view idle: its document is the one that committed last.
  return !loading_next_document || !webkit_web_view_is_loading(view);
}

std::shared_ptr<WebWindow> build_web_window(GtkShell& shell, shell::WindowSpec spec,
                                            const std::string& content_url) {
  auto w = std::make_shared<WebWindow>();
  w->spec = std::move(spec);
  w->shell = &shell;
  w->handle = std::make_shared<WindowHandle>(w, w->spec.label);

  // The bridge goes first so that the page script finds it at document start.
  w->content = webkit_user_content_manager_new();
  attach_bridge(*w);
  add_init_script(w->content, w->spec.init_script);

  w->view = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context(),
                                     "user-content-manager", w->content, nullptr)));
  const GdkRGBA background = to_gdk(w->spec.background);
  webkit_web_view_set_background_color(w->view, &background);
  if (w->spec.user_zoom) attach_user_zoom(w->view);
  arm_bridge(*w);
  attach_navigation_policy(*w);
  g_signal_connect(w->view, "notify::title", G_CALLBACK(on_title), w.get());

  w->window = GTK_WINDOW(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  gtk_window_set_title(w->window, w->spec.title.c_str());
  paint_window_background(w->window, w->spec.background);
  gtk_window_set_default_size(w->window, w->spec.inner_size.width, w->spec.inner_size.height);
  if (w->spec.min_inner_size.width > 0 || w->spec.min_inner_size.height > 0) {
    GdkGeometry hints{};
    hints.min_width = w->spec.min_inner_size.width;
    hints.min_height = w->spec.min_inner_size.height;
    gtk_window_set_geometry_hints(w->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  w->find_bar = std::make_unique<FindBar>(w->view);  // holds the view below its bar
  // The page (with its find bar) fills the window; the box leaves room for a
  // notice above it.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box), w->find_bar->widget(), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(w->window), box);
  w->recovery = std::make_unique<WebProcessRecovery>(w->view, GTK_BOX(box), content_url);
  w->keys = std::make_unique<WindowKeys>(w->window, w->view, *w->find_bar);
  if (w->spec.center) center_on_primary_monitor(w->window, w->spec.inner_size);
  if (w->spec.remember_geometry) w->geometry = keep_geometry(w->window, shell.options().app_id);

  g_signal_connect(w->window, "focus-in-event", G_CALLBACK(on_focus), w.get());
  g_signal_connect(w->window, "focus-out-event", G_CALLBACK(on_focus), w.get());
  g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w.get());
  gtk_application_add_window(shell.application(), w->window);

  webkit_web_view_load_uri(w->view, content_url.c_str());
  gtk_widget_show_all(GTK_WIDGET(w->window));
  return w;
}

// --- the handle ---

std::optional<std::string> WindowHandle::url() const {
  auto w = window_.lock();
  if (!w || !w->document_settled()) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(w->view);
  if (!uri) return std::nullopt;
  return std::string(uri);
}

std::optional<bool> WindowHandle::focused() const {
  auto w = window_.lock();
  if (!w) return std::nullopt;
  return gtk_window_is_active(w->window) != FALSE;
}

std::optional<double> WindowHandle::scale_factor() const {
  auto w = window_.lock();
  if (!w) return std::nullopt;
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w->window)));
}

std::optional<shell::Point> WindowHandle::outer_position() const {
  auto w = window_.lock();
  if (!w) return std::nullopt;
  int x = 0, y = 0;
  gtk_window_get_position(w->window, &x, &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
  return shell::Point{x * scale, y * scale};
}

bool WindowHandle::move_to(shell::Point physical) {
  auto w = window_.lock();
  if (!w) return false;
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
  gtk_window_move(w->window, static_cast<int>(std::floor(physical.x / scale)),
                  static_cast<int>(std::floor(physical.y / scale)));
  return true;
}

bool WindowHandle::set_title(std::string_view title) {
  auto w = window_.lock();
  if (!w) return false;
  // The poll reports the same count again and again; setting an unchanged
  // title still rewrites the X window's properties and wakes the program
  // (and the X server) to no purpose.
  const std::string text(title);
  if (g_strcmp0(gtk_window_get_title(w->window), text.c_str()) != 0) {
    gtk_window_set_title(w->window, text.c_str());
  }
  return true;
}

bool WindowHandle::navigate(std::string_view url) {
  auto w = window_.lock();
  if (!w) return false;
  w->loading_next_document = true;
  webkit_web_view_load_uri(w->view, std::string(url).c_str());
  return true;
}

bool WindowHandle::evaluate_script(std::string_view script) {
  auto w = window_.lock();
  if (!w) return false;
  webkit_web_view_evaluate_javascript(w->view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return true;
}

bool WindowHandle::unminimize() {
  auto w = window_.lock();
  if (!w) return false;
  gtk_window_deiconify(w->window);
  return true;
}

bool WindowHandle::show() {
  auto w = window_.lock();
  if (!w) return false;
  gtk_widget_show(GTK_WIDGET(w->window));
  return true;
}

bool WindowHandle::focus() {
  auto w = window_.lock();
  if (!w) return false;
  gtk_window_present_with_time(w->window, gtk_get_current_event_time());
  return true;
}

}  // namespace quillora::gtk
