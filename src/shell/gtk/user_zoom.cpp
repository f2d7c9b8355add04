/*
 * Turns Ctrl key presses and wheel turns into steps along a fixed scale of zoom levels. Both
 * handlers read the view's current level, pick a neighbour with next_zoom_level and pass it to
 * set_level, which applies it and then saves it if there is a memory file. The view itself holds
 * the current level, so no copy here can drift from it.
 */
#include "shell/gtk/user_zoom.h"

#include <array>
#include <cmath>

#include "shell/gtk/teardown_trace.h"
#include "shell/zoom_record.h"

namespace quillora::gtk {
namespace {

constexpr std::array<double, 15> kLevels = {0.3, 0.5,  0.67, 0.8, 0.9, 1.0, 1.1, 1.25,
                                            1.5, 1.75, 2.0,  2.5, 3.0, 4.0, 5.0};

}  // namespace

std::filesystem::path zoom_memory_file(const std::string& app_id, const std::string& name) {
  if (name.empty()) return {};
  return std::filesystem::path(g_get_user_config_dir()) / app_id / ("zoom-" + name);
}

UserZoom::UserZoom(WebKitWebView* view, std::filesystem::path memory)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), memory_(std::move(memory)) {
  if (!memory_.empty()) {
    // Set directly rather than through set_level, which would write the value just read back to
    // the file.
    if (const auto kept = load_zoom(memory_)) webkit_web_view_set_zoom_level(view_, *kept);
  }
  // After the view's own handler: only keys the page did not take.
  signals_.connect(view_, "key-press-event", G_CALLBACK(on_key), this, G_CONNECT_AFTER);
  signals_.connect(view_, "scroll-event", G_CALLBACK(on_scroll), this);
}

UserZoom::~UserZoom() {
  // The handlers carry a raw pointer to this object, so they must go before it does.
  signals_.disconnect_all();
  g_object_unref(view_);
  trace_teardown("zoom");
}

void UserZoom::set_level(double level) {
  // The wheel at either end of the scale changes nothing.
  if (std::abs(level - webkit_web_view_get_zoom_level(view_)) < 1e-6) return;
  webkit_web_view_set_zoom_level(view_, level);
  // A failed write keeps the previous level for the next window.
  if (!memory_.empty()) save_zoom(memory_, level);
}

gboolean UserZoom::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  // Ctrl together with Alt or Super is a different shortcut and is left to others.
  if (!(event->state & GDK_CONTROL_MASK) || (event->state & (GDK_MOD1_MASK | GDK_SUPER_MASK))) {
    return FALSE;
  }
  auto* zoom = static_cast<UserZoom*>(self);
  const double level = webkit_web_view_get_zoom_level(zoom->view_);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      zoom->set_level(next_zoom_level(level, +1));
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      zoom->set_level(next_zoom_level(level, -1));
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      zoom->set_level(1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean UserZoom::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  int direction = 0;
  if (event->direction == GDK_SCROLL_UP) direction = +1;
  if (event->direction == GDK_SCROLL_DOWN) direction = -1;
  // Smooth devices report a distance: negative is up, so zoom in. A purely sideways move leaves
  // direction at 0 and is swallowed without zooming.
  if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0) {
    direction = event->delta_y < 0 ? +1 : -1;
  }
  if (direction != 0) {
    auto* zoom = static_cast<UserZoom*>(self);
    zoom->set_level(next_zoom_level(webkit_web_view_get_zoom_level(zoom->view_), direction));
  }
  return TRUE;  // Ctrl with the wheel always means zoom, never scrolling
}

double next_zoom_level(double level, int direction) {
  if (direction > 0) {
    for (double l : kLevels) {
      // The margin keeps a level that differs only by rounding from counting as its own neighbour.
      // From 1.0 this gives 1.1; from 1.2, which is off the scale, it gives 1.25, and stepping out
      // gives 1.1.
      if (l > level + 1e-6) return l;
    }
    return kLevels.back();
  }
  for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it) {
    if (*it < level - 1e-6) return *it;
  }
  return kLevels.front();
}

}  // namespace quillora::gtk
