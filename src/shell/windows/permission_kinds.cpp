/*
 * Reduces the runtime's permission kinds to the rules' smaller set and turns the hook's yes or no
 * into an allow or deny.
 */
#include "shell/windows/permission_kinds.h"

namespace quillora::shell::windows {

PagePermission page_permission_of(WebPermissionKind kind) {
  switch (kind) {
    case WebPermissionKind::kMicrophone:
    case WebPermissionKind::kCamera:
      return PagePermission::kCameraOrMicrophone;
    case WebPermissionKind::kGeolocation:
      return PagePermission::kGeolocation;
    case WebPermissionKind::kNotifications:
      return PagePermission::kNotifications;
    case WebPermissionKind::kClipboardRead:
      return PagePermission::kClipboardRead;
    // Autoplay, local fonts and values outside the enumeration all become kOther; the hook is
    // still asked about them.
    default:
      return PagePermission::kOther;
  }
}

WebPermissionState answer_permission(const std::function<bool(PagePermission)>& hook,
                                     WebPermissionKind kind) {
  // The hook is tested first because calling an empty std::function throws.
  return hook && hook(page_permission_of(kind)) ? WebPermissionState::kAllow
                                                : WebPermissionState::kDeny;
}

}  // namespace quillora::shell::windows
