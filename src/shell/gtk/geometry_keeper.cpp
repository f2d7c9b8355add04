/*
 * Carries one GeometryRecord between the window and its file. The constructor fills the record
 * from the window, lets a saved one replace it, and only then connects the handlers. After that,
 * configure and state events edit the record and call changed(), which arranges a delayed write,
 * while closing the window writes at once. The handlers and the timer run on the GTK main loop, so
 * the fields have no lock.
 */
#include "shell/gtk/geometry_keeper.h"

#include "shell/gtk/teardown_trace.h"

namespace quillora::gtk {
namespace {

constexpr guint kSaveDelayMs = 500;  // one write after a drag or resize settles

// A saved place on a monitor that is no longer there would put the window
// out of reach: only positions that overlap a monitor are restored.
bool on_some_monitor(GtkWindow* window, const GeometryRecord& r) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const GdkRectangle wanted{r.x, r.y, r.width, r.height};
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    // Any overlap is enough: with a single 1920x1080 monitor at 0,0, a window saved at x 1900, y
    // 100 still shows 20 pixels and is restored there, while one at x 2500 is not.
    if (gdk_rectangle_intersect(&wanted, &area, nullptr)) return true;
  }
  return false;
}

}  // namespace

GeometryKeeper::GeometryKeeper(GtkWindow* window, std::filesystem::path file)
    : window_(window), file_(std::move(file)) {
  gtk_window_get_default_size(window_, &record_.width, &record_.height);
  gtk_window_get_position(window_, &record_.x, &record_.y);
  restore();
  signals_.connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  signals_.connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  signals_.connect(window_, "delete-event", G_CALLBACK(on_delete), this);
}

GeometryKeeper::~GeometryKeeper() {
  signals_.disconnect_all();
  if (timer_) g_source_remove(timer_);
  if (dirty_) save_now();
  trace_teardown("geometry");
}

void GeometryKeeper::restore() {
  auto saved = load_geometry(file_);
  // With no usable record the window keeps its own defaults, which the constructor has already
  // copied into record_.
  if (!saved) return;
  record_ = *saved;
  gtk_window_set_default_size(window_, saved->width, saved->height);
  if (on_some_monitor(window_, *saved)) gtk_window_move(window_, saved->x, saved->y);
  // Size and place are set first, so that leaving the maximized or full-screen state has a plain
  // geometry to return to.
  if (saved->maximized) gtk_window_maximize(window_);
  if (saved->fullscreen) gtk_window_fullscreen(window_);
}

gboolean GeometryKeeper::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* k = static_cast<GeometryKeeper*>(self);
  // The size and place to return to are those of the plain window.
  if (!k->record_.maximized && !k->record_.fullscreen) {
    // A window of 1200x800 that is then maximized keeps 1200x800 in the record, because this
    // branch is skipped while either flag is set.
    GeometryRecord now = k->record_;
    gtk_window_get_size(k->window_, &now.width, &now.height);
    gtk_window_get_position(k->window_, &now.x, &now.y);
    if (!(now == k->record_)) {
      k->record_ = now;
      k->changed();
    }
  }
  return FALSE;
}

gboolean GeometryKeeper::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* k = static_cast<GeometryKeeper*>(self);
  const bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  const bool fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  // The event also comes for other state bits, such as focus; comparing just these two keeps those
  // from causing a write.
  if (maximized != k->record_.maximized || fullscreen != k->record_.fullscreen) {
    k->record_.maximized = maximized;
    k->record_.fullscreen = fullscreen;
    k->changed();
  }
  return FALSE;
}

gboolean GeometryKeeper::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GeometryKeeper*>(self)->save_now();
  return FALSE;  // the window closes as usual
}

gboolean GeometryKeeper::on_timer(gpointer self) {
  auto* k = static_cast<GeometryKeeper*>(self);
  // Cleared before save_now(), which would otherwise remove the very source that is being
  // dispatched; the return value ends it.
  k->timer_ = 0;
  k->save_now();
  return G_SOURCE_REMOVE;
}

void GeometryKeeper::changed() {
  dirty_ = true;
  // A running timer is not restarted: changes at 0, 200 and 400 ms share the write at about 500
  // ms, which takes the record as it is by then.
  if (!timer_) timer_ = g_timeout_add(kSaveDelayMs, on_timer, this);
}

void GeometryKeeper::save_now() {
  if (timer_) {
    g_source_remove(timer_);
    timer_ = 0;
  }
  dirty_ = false;
  save_geometry(file_, record_);  // a failed write keeps the previous record
}

std::unique_ptr<GeometryKeeper> keep_geometry(GtkWindow* window, const std::string& app_id) {
  g_autofree char* file =
      g_build_filename(g_get_user_config_dir(), app_id.c_str(), "window-state.json", nullptr);
  return std::make_unique<GeometryKeeper>(window, file);
}

}  // namespace quillora::gtk
