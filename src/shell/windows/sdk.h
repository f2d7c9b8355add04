// The web view's SDK header, included in one place: after windows.h (the
// header's rpcndr.h version guard), with our enumerations checked against it.
#pragma once

#include <windows.h>
// clang-format off
#include <WebView2.h>
// clang-format on

#include "shell/windows/load_failure.h"
#include "shell/windows/permission_kinds.h"
#include "shell/windows/process_failure.h"

namespace quillora::shell::windows {

static_assert(static_cast<int>(WebErrorStatus::kConnectionAborted) ==
              COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED);
static_assert(static_cast<int>(WebErrorStatus::kServerUnreachable) ==
              COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE);
static_assert(static_cast<int>(WebErrorStatus::kValidProxyAuthenticationRequired) ==
              COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED);
static_assert(static_cast<int>(WebPermissionKind::kWindowManagement) ==
              COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT);
static_assert(static_cast<int>(WebPermissionKind::kClipboardRead) ==
              COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ);
static_assert(static_cast<int>(WebPermissionState::kAllow) == COREWEBVIEW2_PERMISSION_STATE_ALLOW);
static_assert(static_cast<int>(WebPermissionState::kDeny) == COREWEBVIEW2_PERMISSION_STATE_DENY);

static_assert(static_cast<int>(ProcessFailedKind::kRenderProcessUnresponsive) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
static_assert(static_cast<int>(ProcessFailedKind::kUnknownProcessExited) ==
              COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED);

}  // namespace quillora::shell::windows
