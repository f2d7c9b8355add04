#include "shell/gtk/navigation_policy.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/web_window.h"

namespace quillora::gtk {
namespace {

// How long a navigation answered outside waits to show where it came from.
constexpr gint64 kOutsideWaitUs = 30 * G_USEC_PER_SEC;
constexpr std::size_t kOutsideKept = 32;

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

bool ask_new_window(WebWindow& w, const std::string& uri, bool user_gesture) {
  return w.spec.new_window && w.spec.new_window(uri, user_gesture);
}

// WebKit does not say which frame a navigation belongs to. A navigation
// answered outside is therefore let go on and remembered: the top frame's
// shows itself by the view's own signals (the failure of an address WebKit
// cannot show, the response or failure of a web address) and is then
// refused and handed over; a frame's never does and goes nowhere.
void remember_outside(WebWindow& w, std::string uri, bool user_gesture) {
  const gint64 now = g_get_monotonic_time();
  std::erase_if(w.outside_navigations,
                [now](const auto& n) { return now - n.at > kOutsideWaitUs; });
  if (w.outside_navigations.size() >= kOutsideKept)
    w.outside_navigations.erase(w.outside_navigations.begin());
  w.outside_navigations.push_back({std::move(uri), user_gesture, now});
}

// The latest remembered navigation to `uri`, which leaves the list.
std::optional<WebWindow::OutsideNavigation> take_outside(WebWindow& w, const char* uri) {
  if (!uri) return std::nullopt;
  const auto found = std::find_if(w.outside_navigations.rbegin(), w.outside_navigations.rend(),
                                  [uri](const auto& n) { return n.url == uri; });
  if (found == w.outside_navigations.rend()) return std::nullopt;
  auto taken = *found;
  w.outside_navigations.erase(std::next(found).base());
  return taken;
}

bool is_web_address(const std::string& uri) {
  return g_str_has_prefix(uri.c_str(), "http:") || g_str_has_prefix(uri.c_str(), "https:");
}

void hand_over(WebWindow& w, const WebWindow::OutsideNavigation& n) {
  if (w.spec.hand_over) w.spec.hand_over(n.url, n.user_gesture);
}

gboolean decide_response(WebWindow& w, WebKitResponsePolicyDecision* decision) {
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  const auto outside = take_outside(w, uri);
  if (!outside) return FALSE;  // WebKit's own handling
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) hand_over(w, *outside);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return decide_response(*w, WEBKIT_RESPONSE_POLICY_DECISION(decision));
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = request_uri(action);
  const bool gesture = webkit_navigation_action_is_user_gesture(action);

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (ask_new_window(*w, uri, gesture)) {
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
    if (ask_new_window(*w, uri, gesture)) open_popup(*w->shell, uri);
    return TRUE;
  }
  const auto answer =
      w->spec.navigation ? w->spec.navigation(uri) : shell::NavigationAnswer::kCancel;
  switch (answer) {
    case shell::NavigationAnswer::kProceed:
      webkit_policy_decision_use(decision);
      break;
    case shell::NavigationAnswer::kOutside:
      if (gesture && is_web_address(uri)) {
        // A click on a web link: loading it to learn its frame would start
        // a new web process and lose the page; it goes out now, as the
        // user asked (WebKit cannot tell a click in a frame from one in the
        // page).
        webkit_policy_decision_ignore(decision);
        hand_over(*w, {uri, gesture, 0});
        break;
      }
      remember_outside(*w, uri, gesture);
      webkit_policy_decision_use(decision);
      break;
    case shell::NavigationAnswer::kCancel:
      webkit_policy_decision_ignore(decision);
      break;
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
    allowed = ask_new_window(*w, uri, webkit_navigation_action_is_user_gesture(action));
  }
  w->allowed_new_window.reset();
  if (!allowed) return nullptr;
  return GTK_WIDGET(open_related_popup(*w->shell, view));
}

// Loads that end because the program (or WebKit, for a download) stopped
// them leave the page as it was rather than showing an error page. An
// address answered outside that the top frame cannot show is its own.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
    if (const auto outside = take_outside(*w, failing_uri)) hand_over(*w, *outside);
    return TRUE;
  }
  // A web address answered outside that the top frame could not reach.
  if (const auto outside = take_outside(*w, failing_uri)) {
    hand_over(*w, *outside);
    return TRUE;
  }
  if (error->domain == WEBKIT_POLICY_ERROR)
    return error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

}  // namespace

void attach_navigation_policy(WebWindow& w) {
  g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), &w);
  g_signal_connect(w.view, "create", G_CALLBACK(on_create), &w);
  g_signal_connect(w.view, "load-failed", G_CALLBACK(on_load_failed), &w);
}

}  // namespace quillora::gtk
