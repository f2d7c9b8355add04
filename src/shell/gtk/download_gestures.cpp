#include "shell/gtk/download_gestures.h"

#include <algorithm>
#include <vector>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {
namespace {

constexpr const char* kNotesKey = "quillora-navigation-gestures";
constexpr std::size_t kKept = 32;

struct Note {
  std::string uri;
  bool user_gesture = false;
};

// Lives on its view, and goes with it.
struct Notes {
  std::vector<Note> notes;
  GWeakRef opener;
  SignalConnections signals;
  Notes() { g_weak_ref_init(&opener, nullptr); }
  ~Notes() { g_weak_ref_clear(&opener); }

  void add(std::string uri, bool user_gesture) {
    if (notes.size() >= kKept) notes.erase(notes.begin());
    notes.push_back({std::move(uri), user_gesture});
  }
  // Whether any note of `uri` had a gesture; all of them are used up.
  bool take(const std::string& uri) {
    bool gesture = false;
    std::erase_if(notes, [&](const Note& n) {
      if (n.uri != uri) return false;
      gesture |= n.user_gesture;
      return true;
    });
    return gesture;
  }
};

Notes* notes_of(WebKitWebView* view) {
  return view ? static_cast<Notes*>(g_object_get_data(G_OBJECT(view), kNotesKey)) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* notes = static_cast<Notes*>(data);
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool gesture = webkit_navigation_action_is_user_gesture(action);
  // A server redirect continues the navigation before it, which the user
  // may have asked for.
  if (webkit_navigation_action_is_redirect(action) && !notes->notes.empty())
    gesture |= notes->notes.back().user_gesture;
  notes->add(uri ? uri : "", gesture);
  return FALSE;  // the decision is for the other handlers
}

}  // namespace

void note_navigation_gestures(WebKitWebView* view, WebKitWebView* opener) {
  auto* notes = new Notes();
  if (opener) g_weak_ref_set(&notes->opener, opener);
  g_object_set_data_full(G_OBJECT(view), kNotesKey, notes,
                         [](gpointer p) { delete static_cast<Notes*>(p); });
  // The notes drop their handler when they go, with the view or replaced.
  notes->signals.connect(view, "decide-policy", G_CALLBACK(on_decide_policy), notes);
}

void note_gesture(WebKitWebView* view, const std::string& uri, bool user_gesture) {
  if (Notes* notes = notes_of(view)) notes->add(uri, user_gesture);
}

bool take_download_gesture(WebKitWebView* view, const char* uri) {
  Notes* notes = notes_of(view);
  if (!notes || !uri) return false;
  bool gesture = notes->take(uri);
  if (auto* opener = static_cast<WebKitWebView*>(g_weak_ref_get(&notes->opener))) {
    if (Notes* theirs = notes_of(opener)) gesture |= theirs->take(uri);
    g_object_unref(opener);
  }
  return gesture;
}

}  // namespace quillora::gtk
