#include "shell/windows/desktop_integration.h"

#include <cstdio>

#include "shell/windows/app_registration.h"

namespace quillora::shell::windows {

DesktopIntegration::DesktopIntegration(const std::wstring& app_user_model_id,
                                       ToastActivator::Post post, ToastActivator::Handler on_click)
    : toasts_(app_user_model_id) {
  set_process_app_id(app_user_model_id);
  const auto registration = this_program_registration(app_user_model_id);
  if (!registration) {
    std::fprintf(stderr, "quillora: no registration for notifications could be made\n");
    return;
  }
  registered_ = register_app(*registration);
  activator_ = ToastActivator::register_class(registration->activator_clsid, std::move(post),
                                              std::move(on_click));
}

DesktopIntegration::~DesktopIntegration() = default;

bool DesktopIntegration::notify(const Notification& notification) {
  return registered_ && toasts_.show(notification);
}

bool DesktopIntegration::withdraw_notification(std::string_view tag) {
  return registered_ && toasts_.withdraw(tag);
}

bool DesktopIntegration::set_badge(std::uint32_t count) { return badge_.set(count); }

}  // namespace quillora::shell::windows
