#include "app/navigation.h"

#include <memory>

namespace quillora {

std::function<bool(std::string_view)> make_navigation_hook(shell::Shell& shell, UrlPolicy policy) {
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [&shell, shared](std::string_view address) {
    const auto u = url::parse(address);
    if (!u) return false;
    if (!opens_outside(*shared, *u)) return true;
    shell.open_external(u->href());  // a failure to hand it over is dropped
    return false;
  };
}

std::function<bool(std::string_view)> make_new_window_hook(shell::Shell& shell, UrlPolicy policy,
                                                           OpenConversationFn open_conversation) {
  auto shared = std::make_shared<const UrlPolicy>(std::move(policy));
  return [&shell, shared, open = std::move(open_conversation)](std::string_view address) {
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
    shell.open_external(u->href());
    return false;
  };
}

}  // namespace quillora
