#include "shell/gtk/navigation_reports.h"

#include <algorithm>
#include <iterator>

#include "shell/gtk/download_gestures.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/popup.h"
#include "shell/gtk/teardown_trace.h"

namespace quillora::gtk {
namespace {

// How long a navigation answered outside waits to show where it came from.
constexpr gint64 kOutsideWaitUs = 30 * G_USEC_PER_SEC;
constexpr std::size_t kOutsideKept = 32;

std::string request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

constexpr guint kMiddleButton = 2;

}  // namespace

NavigationReports::NavigationReports(GtkShell& shell, WebKitWebView* view,
                                     const shell::PageHooks& spec)
    : shell_(shell), view_(WEBKIT_WEB_VIEW(g_object_ref(view))), spec_(spec) {
  signals_.connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  signals_.connect(view_, "create", G_CALLBACK(on_create), this);
  signals_.connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  signals_.connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  // Before the view hands the event to its page, so that the hooks know of
  // the input before any navigation it leads to.
  signals_.connect(view_, "button-press-event", G_CALLBACK(on_input), this);
  signals_.connect(view_, "key-press-event", G_CALLBACK(on_input), this);
}

gboolean NavigationReports::on_input(GtkWidget*, GdkEvent*, gpointer self) {
  const auto* p = static_cast<NavigationReports*>(self);
  if (p->spec_.user_input) p->spec_.user_input();
  return FALSE;  // the page still gets the event
}

NavigationReports::~NavigationReports() {
  signals_.disconnect_all();
  g_object_unref(view_);
  trace_teardown("navigation reports");
}

bool NavigationReports::ask_new_window(const std::string& uri, bool user_gesture) const {
  return spec_.new_window && spec_.new_window(uri, user_gesture);
}

// WebKit does not say which frame a navigation belongs to. A navigation
// answered outside is therefore let go on and remembered: the top frame's
// shows itself by the view's own signals (the failure of an address WebKit
// cannot show, the response or failure of a web address) and is then
// refused and handed over; a frame's never does and goes nowhere.
void NavigationReports::remember_outside(std::string uri, bool user_gesture) {
  const gint64 now = g_get_monotonic_time();
  std::erase_if(outside_navigations_, [now](const auto& n) { return now - n.at > kOutsideWaitUs; });
  if (outside_navigations_.size() >= kOutsideKept)
    outside_navigations_.erase(outside_navigations_.begin());
  outside_navigations_.push_back({std::move(uri), user_gesture, now});
}

// The latest remembered navigation to `uri`, which leaves the list.
std::optional<NavigationReports::OutsideNavigation> NavigationReports::take_outside(
    const char* uri) {
  if (!uri) return std::nullopt;
  const auto found = std::find_if(outside_navigations_.rbegin(), outside_navigations_.rend(),
                                  [uri](const auto& n) { return n.url == uri; });
  if (found == outside_navigations_.rend()) return std::nullopt;
  auto taken = *found;
  outside_navigations_.erase(std::next(found).base());
  return taken;
}

void NavigationReports::hand_over(const OutsideNavigation& n) const {
  if (spec_.hand_over) spec_.hand_over(n.url, n.user_gesture);
}

gboolean NavigationReports::decide_response(WebKitResponsePolicyDecision* decision) {
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  const auto outside = take_outside(uri);
  if (!outside) {
    const bool can_show = webkit_response_policy_decision_is_mime_type_supported(decision);
    if (spec_.response &&
        spec_.response(uri ? uri : "", can_show) == shell::ResponseAnswer::kDownload) {
      webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
      return TRUE;
    }
    return FALSE;  // WebKit's own handling
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) hand_over(*outside);
  return TRUE;
}

gboolean NavigationReports::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer self) {
  return static_cast<NavigationReports*>(self)->decide_navigation(decision, type);
}

gboolean NavigationReports::decide_navigation(WebKitPolicyDecision* decision,
                                              WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = request_uri(action);
  const bool gesture = webkit_navigation_action_is_user_gesture(action);

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (ask_new_window(uri, gesture)) {
      allowed_new_window_ = uri;  // "create" follows and opens the pop-up
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }

  // A navigation action.
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  shell::NavigationRequest request;
  request.url = uri;
  request.user_gesture = gesture;
  request.link_click =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  request.middle_button = webkit_navigation_action_get_mouse_button(action) == kMiddleButton;
  request.ctrl = (modifiers & GDK_CONTROL_MASK) != 0;
  request.shift = (modifiers & GDK_SHIFT_MASK) != 0;
  const auto answer =
      spec_.navigation ? spec_.navigation(request) : shell::NavigationAnswer::kCancel;
  switch (answer) {
    case shell::NavigationAnswer::kProceed:
      webkit_policy_decision_use(decision);
      break;
    case shell::NavigationAnswer::kNewWindow:
      webkit_policy_decision_ignore(decision);  // the current page stays
      note_gesture(open_popup(shell_, uri), uri, gesture);
      break;
    case shell::NavigationAnswer::kHandOverNow:
      // WebKit cannot tell a click in a frame from one in the page.
      webkit_policy_decision_ignore(decision);
      hand_over({uri, gesture, 0});
      break;
    case shell::NavigationAnswer::kOutside:
      remember_outside(uri, gesture);
      webkit_policy_decision_use(decision);
      break;
    case shell::NavigationAnswer::kCancel:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

// The hooks learn of each new top-level document as it commits: only from
// then on does it speak for the page (the view's address names the next
// page as soon as a load starts).
void NavigationReports::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* p = static_cast<NavigationReports*>(self);
  if (event != WEBKIT_LOAD_COMMITTED || !p->spec_.document_committed) return;
  const char* uri = webkit_web_view_get_uri(view);
  p->spec_.document_committed(uri ? uri : "");
}

// window.open() and allowed new-window actions.
GtkWidget* NavigationReports::on_create(WebKitWebView* view, WebKitNavigationAction* action,
                                        gpointer self) {
  auto* p = static_cast<NavigationReports*>(self);
  const std::string uri = request_uri(action);
  bool allowed = false;
  if (p->allowed_new_window_ && *p->allowed_new_window_ == uri) {
    allowed = true;  // already decided by the new-window hook
  } else {
    allowed = p->ask_new_window(uri, webkit_navigation_action_is_user_gesture(action));
  }
  p->allowed_new_window_.reset();
  if (!allowed) return nullptr;
  // window.open reaches no "decide-policy": the pop-up's download finds its
  // gesture in the pop-up's own notes, and none is left in the opener.
  WebKitWebView* popup = open_related_popup(p->shell_, view, uri);
  note_gesture(popup, uri, webkit_navigation_action_is_user_gesture(action));
  return GTK_WIDGET(popup);
}

// Loads that end because the program (or WebKit, for a download) stopped
// them leave the page as it was rather than showing an error page. An
// address answered outside that the top frame cannot show is its own.
gboolean NavigationReports::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri,
                                           GError* error, gpointer self) {
  auto* p = static_cast<NavigationReports*>(self);
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
    if (const auto outside = p->take_outside(failing_uri)) p->hand_over(*outside);
    return TRUE;
  }
  // A web address answered outside that the top frame could not reach.
  if (const auto outside = p->take_outside(failing_uri)) {
    p->hand_over(*outside);
    return TRUE;
  }
  if (error->domain == WEBKIT_POLICY_ERROR)
    return error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

}  // namespace quillora::gtk
