/*
 * Ties the process's application id, the toast activator, the toasts and the taskbar badge
 * together. The constructor sets the id and registers the activator class;
 * register_for_current_user must then succeed before toasts can be shown or withdrawn, while the
 * badge depends on neither step.
 */
#include "shell/windows/desktop_integration.h"

#include <cstdio>

#include "shell/windows/app_registration.h"

namespace quillora::shell::windows {

DesktopIntegration::DesktopIntegration(const std::wstring& app_user_model_id,
                                       ToastActivator::Post post, ToastActivator::Handler on_click)
    : app_id_(app_user_model_id), toasts_(app_user_model_id) {
  set_process_app_id(app_user_model_id);
  const auto clsid = toast_activator_clsid(app_user_model_id);
  if (!clsid) {
    std::fprintf(stderr, "quillora: no class id for the toast activator\n");
    // activator_ stays null here, and the object goes on working: no other method reads it.
    return;
  }
  activator_ = ToastActivator::register_class(*clsid, std::move(post), std::move(on_click));
}

bool DesktopIntegration::register_for_current_user() {
  const auto registration = this_program_registration(app_id_);
  if (!registration) {
    std::fprintf(stderr, "quillora: no registration for notifications could be made\n");
    return false;
  }
  // The latest result counts: a failed repeat turns toasts off again after an earlier success.
  registered_ = register_app(*registration);
  return registered_;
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
