#include "app/navigation.h"

#include <array>
#include <memory>

#include "app/mail_address.h"

namespace quillora {
namespace {

bool is_about_blank(const url::Url& u) { return u.href() == "about:blank"; }

}  // namespace

bool may_hand_over(const url::Url& u) {
  static constexpr std::array<std::string_view, 6> kSchemes = {"http", "https", "mailto",
                                                               "tel",  "sms",   "whatsapp"};
  for (const auto scheme : kSchemes)
    if (u.scheme == scheme) return true;
  return false;
}

bool asks_for_new_window(const shell::NavigationRequest& request) {
  return request.link_click && (request.middle_button || request.ctrl || request.shift);
}

std::function<shell::NavigationAnswer(const shell::NavigationRequest&)> make_navigation_hook(
    UrlPolicy policy, NewWindowFn new_window) {
  using Answer = shell::NavigationAnswer;
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [shared, new_window = std::move(new_window)](const shell::NavigationRequest& request) {
    if (asks_for_new_window(request)) {
      const bool allowed = new_window && new_window(request.url, request.user_gesture);
      return allowed ? Answer::kNewWindow : Answer::kCancel;
    }
    const auto u = url::parse(request.url);
    if (!u) return Answer::kCancel;
    if (!opens_outside(*shared, *u)) return Answer::kProceed;
    if (!may_hand_over(*u)) return Answer::kCancel;
    const bool web = u->scheme == "http" || u->scheme == "https";
    return request.user_gesture && web ? Answer::kHandOverNow : Answer::kOutside;
  };
}

shell::ResponseAnswer answer_response(std::string_view, bool can_show) {
  return can_show ? shell::ResponseAnswer::kLoad : shell::ResponseAnswer::kDownload;
}

std::function<void(std::string_view, bool)> make_hand_over(shell::Shell& shell, UrlPolicy policy,
                                                           std::shared_ptr<TopDocument> document) {
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [&shell, shared, document](std::string_view address, bool user_gesture) {
    const auto u = url::parse(address);
    if (!u || !opens_outside(*shared, *u) || !may_hand_over(*u)) return;
    if (!document->pass_hand_over(user_gesture)) return;
    shell.open_external(address_for_system(*u));  // a failure to hand it over is dropped
  };
}

NewWindowFn make_new_window_hook(shell::Shell& shell, UrlPolicy policy,
                                 OpenConversationFn open_conversation,
                                 std::shared_ptr<TopDocument> document) {
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [&shell, shared, open = std::move(open_conversation), document](std::string_view address,
                                                                         bool user_gesture) {
    const auto u = url::parse(address);
    if (!u) return false;
    if (const auto id = conversation_id_from_url(*u, shared->service_host)) {
      // Opened by the UI thread's loop after this answer, never from inside it.
      shell.post([open, id = *id] { open(id); });
      return false;
    }
    if (!opens_outside(*shared, *u)) {
      for (const auto& domain : shared->popup_domains)
        if (host_matches(*u, domain)) return true;
    }
    if ((may_hand_over(*u) || is_about_blank(*u)) && document->pass_hand_over(user_gesture))
      shell.open_external(address_for_system(*u));
    return false;
  };
}

}  // namespace quillora
