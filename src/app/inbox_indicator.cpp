#include "app/inbox_indicator.h"

#include "app/user_presence.h"
#include "app/window_kinds.h"

namespace quillora {

std::string unread_title(std::uint32_t count) {
  if (count == 0) return "Quillora";
  return "Quillora · " + std::to_string(count) + " por atender";
}

std::string inbox_state_title(InboxState state) {
  switch (state) {
    case InboxState::kSessionEnded:
      return "Quillora · sesión cerrada";
    case InboxState::kUnreachable:
      return "Quillora · sin conexión";
    case InboxState::kServiceError:
      return "Quillora · error del servicio";
  }
  return "Quillora";
}

InboxIndicator::InboxIndicator(shell::Shell& shell, std::string service_origin)
    : InboxIndicator(shell, std::move(service_origin), std::make_shared<MainTitle>(shell)) {}

InboxIndicator::InboxIndicator(shell::Shell& shell, std::string service_origin,
                               std::shared_ptr<MainTitle> main_title)
    : shell_(shell),
      service_origin_(std::move(service_origin)),
      main_title_(std::move(main_title)) {}

void InboxIndicator::counted(std::uint32_t count) {
  // Signed in again: the notice of the ended session no longer holds.
  if (session_notice_shown_) {
    shell_.withdraw_notification(kSessionNotificationTag);
    session_notice_shown_ = false;
  }
  if (session_strip_shown_) {
    if (auto main = shell_.find_window(kMainLabel)) main->hide_strip();
    session_strip_shown_ = false;
  }
  state_.reset();
  show(unread_title(count), count);
}

void InboxIndicator::set_state(InboxState state) {
  const bool session_just_ended = state == InboxState::kSessionEnded && state_ != state;
  state_ = state;
  // A count that no longer holds is not shown.
  show(inbox_state_title(state), 0);
  if (!session_just_ended) return;
  if (!user_in_app(shell_)) {
    shell::Notification notice;
    notice.tag = kSessionNotificationTag;
    notice.title = kSessionEndedNotificationTitle;
    notice.body = kSessionEndedNotificationBody;
    notice.action = shell::NotificationAction::kSignIn;
    session_notice_shown_ = shell_.notify(notice) || session_notice_shown_;
  } else if (auto main = shell_.find_window(kMainLabel)) {
    // The user is here: the main window tells it, not only its title.
    session_strip_shown_ =
        main->show_strip({std::string(kSessionEndedStripText), std::string(kSignInButton),
                          [this] { sign_in_clicked(); }}) ||
        session_strip_shown_;
  }
}

void InboxIndicator::show(const std::string& title, std::uint32_t badge) {
  if (!shell_.find_window(kMainLabel)) return;
  main_title_->set_inbox(title);
  // The badge is a broadcast to every listener on the bus: sent when it
  // changes, not at every poll. A failed one is sent again next time.
  if (badge_ == badge) return;
  badge_.reset();
  if (shell_.set_badge(badge)) badge_ = badge;
}

void InboxIndicator::sign_in_clicked() {
  auto main = shell_.find_window(kMainLabel);
  if (!main) return;
  main->navigate(service_origin_ + std::string(kAdminPath));
  bring_to_front(*main);
}

}  // namespace quillora
