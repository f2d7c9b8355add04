#include "shell/gtk/navigation_policy.h"

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

std::string request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

// A link clicked with the middle button, or with Ctrl or Shift held, asks
// for a new window, as it would in a browser.
bool asks_for_new_window(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    return false;
  }
  return webkit_navigation_action_get_mouse_button(action) == 2 ||
         (webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
}

bool ask(const std::function<bool(std::string_view)>& hook, const std::string& uri) {
  return hook && hook(uri);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = request_uri(action);

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (ask(w->spec.new_window, uri)) {
      w->allowed_new_window = uri;  // "create" follows and opens the pop-up
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // A navigation action.
  if (asks_for_new_window(action)) {
    webkit_policy_decision_ignore(decision);  // the current page stays
    if (ask(w->spec.new_window, uri)) open_popup(*w->shell, uri);
    return TRUE;
  }
  if (ask(w->spec.navigation, uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open() and allowed new-window actions.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  const std::string uri = request_uri(action);
  bool allowed = false;
  if (w->allowed_new_window && *w->allowed_new_window == uri) {
    allowed = true;  // already decided by the new-window hook
  } else {
    allowed = ask(w->spec.new_window, uri);
  }
  w->allowed_new_window.reset();
  if (!allowed) return nullptr;
  return GTK_WIDGET(open_related_popup(*w->shell, view));
}

// Loads that end because the program (or WebKit, for a download) stopped
// them leave the page as it was rather than showing an error page.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer) {
  if (error->domain == WEBKIT_POLICY_ERROR) {
    return error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE ||
           error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI;
  }
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

}  // namespace

void attach_navigation_policy(WebWindow& w) {
  g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
  g_signal_connect(w.view, "create", G_CALLBACK(on_create), &w);
  g_signal_connect(w.view, "load-failed", G_CALLBACK(on_load_failed), &w);
}

}  // namespace quillora::gtk
