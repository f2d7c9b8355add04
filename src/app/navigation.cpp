#include "app/navigation.h"

#include <array>
#include <memory>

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

std::function<shell::NavigationAnswer(std::string_view)> make_navigation_hook(UrlPolicy policy) {
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [shared](std::string_view address) {
    const auto u = url::parse(address);
    if (!u) return shell::NavigationAnswer::kCancel;
    if (!opens_outside(*shared, *u)) return shell::NavigationAnswer::kProceed;
    return may_hand_over(*u) ? shell::NavigationAnswer::kOutside : shell::NavigationAnswer::kCancel;
  };
}

std::function<void(std::string_view, bool)> make_hand_over(shell::Shell& shell, UrlPolicy policy,
                                                           std::shared_ptr<TopDocument> document) {
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [&shell, shared, document](std::string_view address, bool user_gesture) {
    const auto u = url::parse(address);
    if (!u || !opens_outside(*shared, *u) || !may_hand_over(*u)) return;
    if (!document->pass_hand_over(user_gesture)) return;
    shell.open_external(u->href());  // a failure to hand it over is dropped
  };
}

std::function<bool(std::string_view, bool)> make_new_window_hook(
    shell::Shell& shell, UrlPolicy policy, OpenConversationFn open_conversation,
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
      shell.open_external(u->href());
    return false;
  };
}

}  // namespace quillora
