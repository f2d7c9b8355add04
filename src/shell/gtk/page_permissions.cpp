#include "shell/gtk/page_permissions.h"

#include "shell/gtk/teardown_trace.h"

namespace quillora::gtk {
namespace {

// A world of the program's own: the page cannot replace the document's
// methods that a script run there calls.
constexpr const char* kPermissionsWorld = "quillora-permissions";

shell::PagePermission kind_of(WebKitPermissionRequest* request) {
  using shell::PagePermission;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PagePermission::kPointerLock;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PagePermission::kNotifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PagePermission::kGeolocation;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return PagePermission::kCameraOrMicrophone;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PagePermission::kDeviceInfo;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PagePermission::kClipboardRead;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request))
    return PagePermission::kStorageAccess;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return PagePermission::kMediaKeys;
  return PagePermission::kOther;
}

}  // namespace

PagePermissions::PagePermissions(WebKitWebView* view, const shell::PageHooks& spec)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), spec_(spec) {
  signals_.connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
  signals_.connect(view_, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), this);
}

PagePermissions::~PagePermissions() {
  signals_.disconnect_all();
  g_object_unref(view_);
  trace_teardown("page permissions");
}

bool PagePermissions::grants(shell::PagePermission asked) const {
  return spec_.permission && spec_.permission(asked);
}

gboolean PagePermissions::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                                gpointer self) {
  if (static_cast<PagePermissions*>(self)->grants(kind_of(request))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// Stopping the signal keeps the window as it is, but WebKit has already put
// the page's element in full-screen mode inside it: the page is told to
// leave it, from a world whose methods it cannot replace.
gboolean PagePermissions::on_enter_fullscreen(WebKitWebView* view, gpointer self) {
  if (static_cast<PagePermissions*>(self)->grants(shell::PagePermission::kFullscreen))
    return FALSE;  // WebKit's own: the window takes the whole screen
  webkit_web_view_evaluate_javascript(view,
                                      "document.fullscreenElement && document.exitFullscreen(), 0",
                                      -1, kPermissionsWorld, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

}  // namespace quillora::gtk
