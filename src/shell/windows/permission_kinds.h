// A page's permission request as the rules see it, and the runtime's answer
// to it: always an explicit allow or deny, never the runtime's own prompt.
// Free of platform headers, so it is checked on every platform.
#pragma once

#include <functional>

#include "shell/shell.h"

namespace quillora::shell::windows {

// The runtime's permission kinds, value for value.
enum class WebPermissionKind : int {
  kUnknown = 0,
  kMicrophone = 1,
  kCamera = 2,
  kGeolocation = 3,
  kNotifications = 4,
  kOtherSensors = 5,
  kClipboardRead = 6,
  kMultipleAutomaticDownloads = 7,
  kFileReadWrite = 8,
  kAutoplay = 9,
  kLocalFonts = 10,
  kMidiSystemExclusiveMessages = 11,
  kWindowManagement = 12,
};

// The runtime's permission states that the back end gives, value for value
// (the default state, 0, shows the runtime's prompt and is never given).
enum class WebPermissionState : int {
  kAllow = 1,
  kDeny = 2,
};

PagePermission page_permission_of(WebPermissionKind kind);

// The hook's answer for `kind`; an unset hook denies.
WebPermissionState answer_permission(const std::function<bool(PagePermission)>& hook,
                                     WebPermissionKind kind);

}  // namespace quillora::shell::windows
