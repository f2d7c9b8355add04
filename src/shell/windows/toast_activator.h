// Clicks on the program's toasts, as the system delivers them: it creates
// the toast activator class (registered here while the program runs, and
// started by the system through LocalServer32 when it does not) and calls
// INotificationActivationCallback::Activate with the arguments of the toast
// or button. The arguments are decoded strictly (toast_content.h); what
// decodes goes to the handler on the UI thread, anything else is dropped.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/shell.h"

namespace quillora::shell::windows {

class ToastActivator {
 public:
  using Handler = std::function<void(NotificationAction action, const std::string& target)>;
  using Post = std::function<bool(std::function<void()>)>;

  // Registers the class object for `clsid` (from the UI thread, COM
  // initialised). `post` runs a task on the UI thread, after the COM call
  // has returned. Null when COM refused the registration.
  static std::unique_ptr<ToastActivator> register_class(const GUID& clsid, Post post,
                                                        Handler handler);
  ~ToastActivator();  // revokes the class; later calls on held objects do nothing
  ToastActivator(const ToastActivator&) = delete;
  ToastActivator& operator=(const ToastActivator&) = delete;

  struct State;

 private:
  ToastActivator(std::shared_ptr<State> state, DWORD cookie);
  std::shared_ptr<State> state_;
  DWORD cookie_;
};

}  // namespace quillora::shell::windows
