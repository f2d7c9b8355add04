// What the page of a view may have beyond showing itself: every permission
// request WebKit raises, and the whole screen, which WebKit grants on its own
// when nobody answers. The decisions belong to the view's hooks.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

class PagePermissions {
 public:
  // Asks the permission hook of `spec` (which must outlive this object)
  // about the requests of `view`, which is kept referenced.
  PagePermissions(WebKitWebView* view, const shell::PageHooks& spec);
  ~PagePermissions();
  PagePermissions(const PagePermissions&) = delete;
  PagePermissions& operator=(const PagePermissions&) = delete;

 private:
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer self);
  static gboolean on_enter_fullscreen(WebKitWebView* view, gpointer self);
  bool grants(shell::PagePermission asked) const;

  WebKitWebView* view_;
  SignalConnections signals_;
  const shell::PageHooks& spec_;
};

}  // namespace quillora::gtk
