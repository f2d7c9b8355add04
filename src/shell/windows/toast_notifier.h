// The program's toasts through the system's notifications: shown under the
// program's AppUserModelID with the notification's tag in one group, so a
// newer toast with a tag replaces the older one, and withdrawn from the
// notification centre by tag and group. Where the system has no toast
// classes (before Windows 10, or under Wine) nothing is shown and every call
// says so, so the rules fall back as when no notification service answers.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <string>
#include <string_view>

#include "shell/shell.h"
#include "shell/windows/toast_abi.h"

namespace quillora::shell::windows {

class ToastNotifier {
 public:
  // On the UI thread, with COM initialised.
  explicit ToastNotifier(std::wstring app_user_model_id);

  // false when the toast was not handed to the system.
  bool show(const Notification& notification);
  // false when the system's history could not be reached.
  bool withdraw(std::string_view tag);
  // Whether the system's toast classes answered (after the first call).
  bool available();

 private:
  bool connect();

  std::wstring app_id_;
  bool tried_ = false;
  Microsoft::WRL::ComPtr<toast_abi::IToastNotificationManagerStatics> manager_;
  Microsoft::WRL::ComPtr<toast_abi::IToastNotifier> notifier_;
  Microsoft::WRL::ComPtr<toast_abi::IToastNotificationFactory> factory_;
};

}  // namespace quillora::shell::windows
