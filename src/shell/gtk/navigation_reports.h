// Reports a view's navigations, responses, requests for new windows and
// committed documents to the view's hooks, and carries out their answers:
// loads let go on or stopped, hand-overs, downloads, the pop-ups the hooks
// allow. The decisions belong to the hooks; this only translates WebKit's
// signals.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

class GtkShell;

class NavigationReports {
 public:
  // Asks the window's hooks in `spec` (which must outlive this object)
  // about the pages of `view`, which is kept referenced.
  NavigationReports(GtkShell& shell, WebKitWebView* view, const shell::PageHooks& spec);
  ~NavigationReports();
  NavigationReports(const NavigationReports&) = delete;
  NavigationReports& operator=(const NavigationReports&) = delete;

 private:
  // A navigation answered outside, waiting to show whether the top frame
  // (handed over) or a frame (dropped) made it.
  struct OutsideNavigation {
    std::string url;
    bool user_gesture = false;
    gint64 at = 0;  // monotonic microseconds
  };

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                 gpointer self);
  static gboolean on_input(GtkWidget*, GdkEvent*, gpointer self);
  gboolean decide_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  gboolean decide_response(WebKitResponsePolicyDecision* decision);
  bool ask_new_window(const std::string& uri, bool user_gesture) const;
  void remember_outside(std::string uri, bool user_gesture);
  std::optional<OutsideNavigation> take_outside(const char* uri);
  void hand_over(const OutsideNavigation& n) const;

  GtkShell& shell_;
  WebKitWebView* view_;
  const shell::PageHooks& spec_;
  SignalConnections signals_;
  std::vector<OutsideNavigation> outside_navigations_;
  // A new-window action that the new-window hook allowed; the "create"
  // signal that follows for the same address opens the pop-up unasked.
  std::optional<std::string> allowed_new_window_;
};

}  // namespace quillora::gtk
