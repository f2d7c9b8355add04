#include "app/application.h"

#include <chrono>
#include <utility>

#include "app/closed_inbox.h"
#include "app/commands.h"
#include "app/conversation_notifications.h"
#include "app/download_notification.h"
#include "app/inbox_indicator.h"
#include "app/notified.h"
#include "app/permissions.h"
#include "app/poll.h"
#include "app/url_rules.h"
#include "app/window_kinds.h"

namespace quillora {
namespace {

// "quillora" of "quillora://app".
std::string scheme_of(std::string_view origin) {
  return std::string(origin.substr(0, std::min(origin.find(':'), origin.size())));
}

class Application final : public shell::AppDelegate {
 public:
  Application(shell::Shell& shell, Settings settings, PollStarter start_poll, MonotonicClock now)
      : shell_(shell),
        permissions_(Permissions::built_in(settings.service_origin, settings.asset_origin)),
        announcer_(shell, settings.service_origin, notified_, std::move(now)),
        main_title_(std::make_shared<MainTitle>(shell)),
        inbox_(shell, settings.service_origin, main_title_),
        start_poll_(std::move(start_poll)) {
    UrlPolicy policy = make_url_policy(settings.service_host, scheme_of(settings.asset_origin));
    auto windows = std::make_shared<WindowContext>(shell, std::move(settings), std::move(policy));
    windows->main_title = main_title_;
    windows_ = std::move(windows);
    handlers_.notify_message = [this](const NotifyMessageArgs& a) {
      announcer_.announce(a.id, a.name, a.text);
    };
    handlers_.open_conversation = [this](const OpenConversationArgs& a) {
      return open_and_withdraw(a.id, a.title);
    };
    handlers_.set_unread = [this](const SetUnreadArgs& a) { inbox_.counted(a.count); };
    handlers_.set_inbox_state = [this](const SetInboxStateArgs& a) { inbox_.set_state(a.state); };
  }

  shell::Expected<void> setup() override {
    if (!permissions_) return permissions_.error();
    auto main = build_main_window(windows_);
    if (!main) return main.error();
    // The handle is released here; the window is found again by its label.
    auto poll = start_poll_(shell_, windows_->settings.service_origin);
    if (!poll) return poll.error();
    poll_thread_ = std::move(poll.value());
    return {};
  }

  // A later start always shows the inbox: a closed main window is built
  // again (the poll finds it by its label).
  void second_instance() override { (void)reopen_main(windows_); }

  void window_event(shell::Window& window, shell::WindowEvent event) override {
    if (event == shell::WindowEvent::kClosed) {
      if (window.label() == kMainLabel) inbox_closed(windows_);
      return;
    }
    announcer_.window_event(window, event);
    withdraw_on_focus(shell_, window, event, windows_->settings.service_host);
  }

  void notification_action(shell::NotificationAction action, std::string_view target) override {
    using Action = shell::NotificationAction;
    switch (action) {
      case Action::kActivate:
        second_instance();
        return;
      case Action::kOpenConversation:
      case Action::kOpenConversationList: {
        const auto id =
            action == Action::kOpenConversationList ? 0 : decode_positive_target(target);
        if (!id) return;
        if (open_and_withdraw(*id, std::nullopt)) {
          // Its banner would show what is open already.
          notified_.take_if(*id);
        } else {
          // No window for it: main comes forward, with the banner if it is recent.
          second_instance();
        }
        return;
      }
      case Action::kOpenFile:
        open_downloaded_file(shell_, *windows_->finished_downloads, target);
        return;
      case Action::kShowInFolder:
        show_downloaded_file(shell_, *windows_->finished_downloads, target);
        return;
      case Action::kSignIn:
        // A closed main comes back on its way to the service, which asks
        // for the sign-in.
        if (shell_.find_window(kMainLabel)) {
          inbox_.sign_in_clicked();
        } else {
          second_instance();
        }
        return;
    }
  }

  void command(const shell::CommandCall& call, shell::Reply reply) override {
    if (!permissions_) {
      reply.reject(permissions_.error().message);
      return;
    }
    handle_command(call, permissions_.value(), handlers_, reply);
  }

  void system_event(shell::SystemEvent) override {
    // The service may be back: pages that could not reach it try again, and
    // the inbox is checked now rather than at the end of the poll's pause.
    windows_->error_pages->retry_now();
    poll_cycle(shell_, windows_->settings.service_origin);
  }

  shell::PageHooks popup_hooks() override { return quillora::popup_hooks(windows_); }

 private:
  // The conversation opens, or the list in main for id 0; the notification
  // of what is now in view is withdrawn.
  shell::Expected<void> open_and_withdraw(std::uint64_t id, std::optional<std::string> title) {
    auto opened = open_conversation(windows_, id, std::move(title));
    if (opened) shell_.withdraw_notification(conversation_notification_tag(id));
    return opened;
  }

  shell::Shell& shell_;
  shell::Expected<Permissions> permissions_;
  Notified notified_;  // the one per process
  Announcer announcer_;
  std::shared_ptr<MainTitle> main_title_;  // shared by the inbox and main's page
  InboxIndicator inbox_;
  PollStarter start_poll_;
  WindowContextPtr windows_;
  CommandHandlers handlers_;
  // Last, so that it is stopped and joined before anything it reaches goes.
  std::jthread poll_thread_;
};

}  // namespace

std::unique_ptr<shell::AppDelegate> make_application(shell::Shell& shell, Settings settings,
                                                     PollStarter start_poll, MonotonicClock now) {
  return std::make_unique<Application>(shell, std::move(settings), std::move(start_poll),
                                       std::move(now));
}

std::unique_ptr<shell::AppDelegate> make_application(shell::Shell& shell, Settings settings) {
  const auto pause = settings.poll_pause;
  return make_application(
      shell, std::move(settings),
      [pause](shell::Shell& s, std::string host) {
        return start_poll_thread(s, std::move(host), pause);
      },
      std::chrono::steady_clock::now);
}

}  // namespace quillora
