#include "app/inbox_indicator.h"

#include "app/unread.h"
#include "app/window_kinds.h"

namespace quillora {

std::string inbox_state_title(InboxState state) {
  switch (state) {
    case InboxState::kSessionEnded:
      return "Quillora · sesión cerrada";
    case InboxState::kUnreachable:
      return "Quillora · sin conexión";
  }
  return "Quillora";
}

InboxIndicator::InboxIndicator(shell::Shell& shell, std::string service_origin)
    : shell_(shell), service_origin_(std::move(service_origin)) {}

void InboxIndicator::counted(std::uint32_t count) {
  // Signed in again: the notice of the ended session no longer holds.
  if (session_notice_shown_) {
    shell_.withdraw_notification(kSessionNotificationTag);
    session_notice_shown_ = false;
  }
  state_.reset();
  set_unread(shell_, count);
}

void InboxIndicator::set_state(InboxState state) {
  const bool session_just_ended = state == InboxState::kSessionEnded && state_ != state;
  state_ = state;
  if (auto main = shell_.find_window(kMainLabel)) {
    main->set_title(inbox_state_title(state));
    // A count that no longer holds is not shown.
    shell_.set_badge(0);
  }
  if (!session_just_ended) return;
  bool working_here = false;
  for (const auto& window : shell_.windows()) working_here |= window->focused() == true;
  if (!working_here) {
    shell::Notification notice;
    notice.tag = kSessionNotificationTag;
    notice.title = kSessionEndedNotificationTitle;
    notice.body = kSessionEndedNotificationBody;
    notice.action = shell::NotificationAction::kSignIn;
    session_notice_shown_ = shell_.notify(notice) || session_notice_shown_;
  }
}

void InboxIndicator::sign_in_clicked() {
  auto main = shell_.find_window(kMainLabel);
  if (!main) return;
  main->navigate(service_origin_ + std::string(kAdminPath));
  bring_to_front(*main);
}

}  // namespace quillora
