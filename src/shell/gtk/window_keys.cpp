#include "shell/gtk/window_keys.h"

#include "shell/gtk/find_bar.h"

namespace quillora::gtk {
namespace {

enum class Action {
  kNone,
  kReload,
  kReloadPastCache,
  kBack,
  kForward,
  kFind,
  kPrint,
  kEscape,
  kClose
};

// The key as the first keyboard layout names it, so that Ctrl+R is Ctrl+R
// on a Cyrillic or Greek layout too.
guint latin_keyval(const GdkEventKey& event) {
  if (event.group == 0) return event.keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  guint keyval = event.keyval;
  gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode,
                                      static_cast<GdkModifierType>(event.state), 0, &keyval,
                                      nullptr, nullptr, nullptr);
  return keyval;
}

Action action_for(guint keyval, guint modifiers) {
  const bool ctrl = modifiers == GDK_CONTROL_MASK;
  const bool ctrl_shift = modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const bool alt = modifiers == GDK_MOD1_MASK;
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_F5:
      if (modifiers == 0) return Action::kReload;
      if (modifiers == GDK_SHIFT_MASK || ctrl) return Action::kReloadPastCache;
      return Action::kNone;
    case GDK_KEY_r:
      if (ctrl) return Action::kReload;
      if (ctrl_shift) return Action::kReloadPastCache;
      return Action::kNone;
    case GDK_KEY_Left:
      return alt ? Action::kBack : Action::kNone;
    case GDK_KEY_Right:
      return alt ? Action::kForward : Action::kNone;
    case GDK_KEY_Back:
      return modifiers == 0 ? Action::kBack : Action::kNone;
    case GDK_KEY_Forward:
      return modifiers == 0 ? Action::kForward : Action::kNone;
    case GDK_KEY_f:
      return ctrl ? Action::kFind : Action::kNone;
    case GDK_KEY_p:
      return ctrl ? Action::kPrint : Action::kNone;
    case GDK_KEY_w:
      return ctrl ? Action::kClose : Action::kNone;
    case GDK_KEY_Escape:
      return modifiers == 0 ? Action::kEscape : Action::kNone;
    default:
      return Action::kNone;
  }
}

struct PrintJob {
  WebKitWebView* view;
  GtkWindow* window;
};

}  // namespace

WindowKeys::WindowKeys(GtkWindow* window, WebKitWebView* view, FindBar& find, bool close_by_key)
    : window_(GTK_WINDOW(g_object_ref(window))),
      view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      find_(find),
      close_by_key_(close_by_key) {
  // Back and forward before the page: WebKit's own keyboard scrolling takes
  // Alt with an arrow, so those would never come back unhandled.
  signals_.connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                     return static_cast<WindowKeys*>(self)->handle(*event, true) ? TRUE : FALSE;
                   }),
                   this);
  // Every other key after the window's own handler, which gives it to the
  // focused widget first: the page (through the web view) or the find bar.
  signals_.connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                     return static_cast<WindowKeys*>(self)->handle(*event, false) ? TRUE : FALSE;
                   }),
                   this, G_CONNECT_AFTER);
}

WindowKeys::~WindowKeys() {
  signals_.disconnect_all();
  g_object_unref(view_);
  g_object_unref(window_);
}

bool WindowKeys::handle(const GdkEventKey& event, bool before_page) {
  const guint modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  const Action action = action_for(latin_keyval(event), modifiers);
  const bool history = action == Action::kBack || action == Action::kForward;
  if (history != before_page) return false;
  switch (action) {
    case Action::kNone:
      return false;
    case Action::kReload:
      webkit_web_view_reload(view_);
      return true;
    case Action::kReloadPastCache:
      webkit_web_view_reload_bypass_cache(view_);
      return true;
    case Action::kBack:
      if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
      return true;
    case Action::kForward:
      if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
      return true;
    case Action::kFind:
      find_.open();
      return true;
    case Action::kPrint:
      print();
      return true;
    case Action::kEscape:
      return find_.close();
    case Action::kClose:
      if (!close_by_key_) return false;
      // As the window manager's close: the window is destroyed.
      gtk_window_close(window_);
      return true;
  }
  return false;
}

void WindowKeys::print() {
  // The print dialog runs its own loop until it closes: open it from the
  // main loop, not from inside this key event. The job holds the view and
  // the window, which may close meanwhile.
  auto* job = new PrintJob{WEBKIT_WEB_VIEW(g_object_ref(view_)), GTK_WINDOW(g_object_ref(window_))};
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<PrintJob*>(data);
        if (gtk_widget_get_visible(GTK_WIDGET(pending->window))) {
          g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(pending->view);
          webkit_print_operation_run_dialog(operation, pending->window);
        }
        return G_SOURCE_REMOVE;
      },
      job,
      [](gpointer data) {
        auto* done = static_cast<PrintJob*>(data);
        g_object_unref(done->view);
        g_object_unref(done->window);
        delete done;
      });
}

}  // namespace quillora::gtk
