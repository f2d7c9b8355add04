#include "shell/gtk/download_gestures.h"

#include <optional>
#include <vector>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {
namespace {

constexpr const char* kNotesKey = "quillora-navigation-gestures";

struct Note {
  std::string uri;
  bool user_gesture = false;
  gint64 at = 0;  // monotonic time of the action, or of the response
};

// Lives on its view, and goes with it.
struct Notes {
  // Navigations still waiting for their response, oldest first.
  std::vector<Note> waiting;
  // The latest response of a navigation, which may turn into a download.
  std::optional<Note> answered;
  SignalConnections signals;

  void forget_old(gint64 now) {
    std::erase_if(waiting, [&](const Note& n) { return now - n.at > kGestureNoteLifeUs; });
    if (answered && now - answered->at > kGestureNoteLifeUs) answered.reset();
  }
  // Whether a waiting note of `uri` had a gesture; all of them are used up.
  bool take_waiting(const std::string& uri) {
    bool gesture = false;
    std::erase_if(waiting, [&](const Note& n) {
      if (n.uri != uri) return false;
      gesture |= n.user_gesture;
      return true;
    });
    return gesture;
  }

  void navigation(std::string uri, bool gesture, bool redirect) {
    const gint64 now = g_get_monotonic_time();
    forget_old(now);
    // A server redirect continues a navigation that has had no response
    // yet: the latest one waiting, whose notes move on with it.
    if (redirect && !waiting.empty()) gesture |= take_waiting(std::string(waiting.back().uri));
    waiting.push_back({std::move(uri), gesture, now});
  }
  void response(const std::string& uri) {
    const gint64 now = g_get_monotonic_time();
    forget_old(now);
    answered = Note{uri, take_waiting(uri), now};
  }
  bool take_for_download(const std::string& uri) {
    forget_old(g_get_monotonic_time());
    bool gesture = take_waiting(uri);
    if (answered && answered->uri == uri) {
      gesture |= answered->user_gesture;
      answered.reset();
    }
    return gesture;
  }
  void clear() {
    waiting.clear();
    answered.reset();
  }
};

Notes* notes_of(WebKitWebView* view) {
  return view ? static_cast<Notes*>(g_object_get_data(G_OBJECT(view), kNotesKey)) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* notes = static_cast<Notes*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    const char* uri = webkit_uri_request_get_uri(
        webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision)));
    notes->response(uri ? uri : "");
    return FALSE;  // the decision is for the other handlers
  }
  // A new window's action leaves no note here: what the pop-up loads is
  // noted in the pop-up's own view.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  notes->navigation(uri ? uri : "", webkit_navigation_action_is_user_gesture(action),
                    webkit_navigation_action_is_redirect(action));
  return FALSE;
}

// A new document: what the user asked of the old one is over.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Notes*>(data)->clear();
}

}  // namespace

void note_navigation_gestures(WebKitWebView* view) {
  auto* notes = new Notes();
  g_object_set_data_full(G_OBJECT(view), kNotesKey, notes,
                         [](gpointer p) { delete static_cast<Notes*>(p); });
  // The notes drop their handlers when they go, with the view or replaced.
  notes->signals.connect(view, "decide-policy", G_CALLBACK(on_decide_policy), notes);
  notes->signals.connect(view, "load-changed", G_CALLBACK(on_load_changed), notes);
}

void note_gesture(WebKitWebView* view, const std::string& uri, bool user_gesture) {
  if (Notes* notes = notes_of(view)) notes->navigation(uri, user_gesture, false);
}

bool take_download_gesture(WebKitWebView* view, const char* uri) {
  Notes* notes = notes_of(view);
  if (!notes || !uri) return false;
  return notes->take_for_download(uri);
}

}  // namespace quillora::gtk
