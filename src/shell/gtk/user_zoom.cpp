#include "shell/gtk/user_zoom.h"

#include <array>

#include "shell/gtk/teardown_trace.h"

namespace quillora::gtk {
namespace {

constexpr std::array<double, 15> kLevels = {0.3, 0.5,  0.67, 0.8, 0.9, 1.0, 1.1, 1.25,
                                            1.5, 1.75, 2.0,  2.5, 3.0, 4.0, 5.0};

void step(WebKitWebView* view, int direction) {
  webkit_web_view_set_zoom_level(view,
                                 next_zoom_level(webkit_web_view_get_zoom_level(view), direction));
}

}  // namespace

UserZoom::UserZoom(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {
  // After the view's own handler: only keys the page did not take.
  signals_.connect(view_, "key-press-event", G_CALLBACK(on_key), this, G_CONNECT_AFTER);
  signals_.connect(view_, "scroll-event", G_CALLBACK(on_scroll), this);
}

UserZoom::~UserZoom() {
  signals_.disconnect_all();
  g_object_unref(view_);
  trace_teardown("zoom");
}

gboolean UserZoom::on_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK) || (event->state & (GDK_MOD1_MASK | GDK_SUPER_MASK))) {
    return FALSE;
  }
  auto* view = WEBKIT_WEB_VIEW(widget);
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      step(view, +1);
      return TRUE;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      step(view, -1);
      return TRUE;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      webkit_web_view_set_zoom_level(view, 1.0);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean UserZoom::on_scroll(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
  int direction = 0;
  if (event->direction == GDK_SCROLL_UP) direction = +1;
  if (event->direction == GDK_SCROLL_DOWN) direction = -1;
  if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0) {
    direction = event->delta_y < 0 ? +1 : -1;
  }
  if (direction != 0) step(WEBKIT_WEB_VIEW(widget), direction);
  return TRUE;  // Ctrl with the wheel always means zoom, never scrolling
}

double next_zoom_level(double level, int direction) {
  if (direction > 0) {
    for (double l : kLevels) {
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
