// The program on the Windows desktop beyond its windows: its registration
// for the system's notifications (repaired at every start), its toasts, the
// clicks on them coming back through COM, and the unread count on its
// taskbar button. The shell's notify, withdraw_notification and set_badge
// come here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "shell/windows/taskbar_badge.h"
#include "shell/windows/toast_activator.h"
#include "shell/windows/toast_notifier.h"

namespace quillora::shell::windows {

class DesktopIntegration {
 public:
  // On the UI thread, COM initialised, by the one running copy: registers
  // the toast activator class for as long as this object lives, at once, so
  // a click that made the system start the program finds it. `post` runs a
  // task on the UI thread; `on_click` receives each decoded click there.
  // Nothing is written yet.
  DesktopIntegration(const std::wstring& app_user_model_id, ToastActivator::Post post,
                     ToastActivator::Handler on_click);

  // Writes (and repairs) the registration for the current user: once the
  // program can run at all (its web view started), so that a start that
  // fails writes nothing but the profile. false when it could not be written.
  bool register_for_current_user();
  ~DesktopIntegration();
  DesktopIntegration(const DesktopIntegration&) = delete;
  DesktopIntegration& operator=(const DesktopIntegration&) = delete;

  // false when nothing was shown: the system has no toasts, or the program
  // could not register the identity toasts need (the system would drop them).
  bool notify(const Notification& notification);
  bool withdraw_notification(std::string_view tag);
  bool set_badge(std::uint32_t count);

 private:
  std::wstring app_id_;
  bool registered_ = false;
  std::unique_ptr<ToastActivator> activator_;
  ToastNotifier toasts_;
  TaskbarBadge badge_;
};

}  // namespace quillora::shell::windows
