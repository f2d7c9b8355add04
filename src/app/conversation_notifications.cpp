/*
 * Ties notifications to conversations through the tag: conversation_notification sets it, and
 * withdraw_on_focus rebuilds the same tag from what the focused window shows. Both go through
 * conversation_notification_tag, so the two sides cannot drift apart. Id 0 stands for the summary
 * throughout.
 */
#include "app/conversation_notifications.h"

#include "app/url_rules.h"
#include "app/window_labels.h"

namespace quillora {

std::string conversation_notification_tag(std::uint64_t id) {
  return id == 0 ? std::string(kSummaryNotificationTag) : "conversation-" + std::to_string(id);
}

shell::Notification conversation_notification(std::uint64_t id, std::string title,
                                              std::string body) {
  shell::Notification n;
  n.tag = conversation_notification_tag(id);
  n.title = std::move(title);
  n.body = std::move(body);
  // The summary opens the list, which needs no id, so its target is left unset.
  if (id == 0) {
    n.action = shell::NotificationAction::kOpenConversationList;
  } else {
    n.action = shell::NotificationAction::kOpenConversation;
    n.target = std::to_string(id);
  }
  return n;
}

std::optional<std::uint64_t> conversation_shown(const url::Url& address,
                                                std::string_view service_host) {
  // The conversation's own page is tried first; only after that does the list page's query count.
  if (const auto id = conversation_id_from_url(address, service_host)) return id;
  if (!address.has_host() || host_without_trailing_dot(address) != service_host ||
      address.pathname() != kConversationListPath)
    return std::nullopt;
  for (const auto& [key, value] : url::parse_form_urlencoded(address.query.value_or(""))) {
    // The first pair decides even when its value does not parse; a later "conversation" pair is
    // not read.
    if (key == "conversation") return parse_decimal_u64(value);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> conversation_in_view(std::string_view label,
                                                  const std::optional<std::string>& address,
                                                  std::string_view service_host) {
  // A label that names a conversation settles it, whatever address was given.
  if (const auto id = conversation_of_label(label)) return id;
  if (label != kMainLabel || !address) return std::nullopt;
  const auto parsed = url::parse(*address);
  if (!parsed) return std::nullopt;
  const auto shown = conversation_shown(*parsed, service_host);
  // Zero must not get through: its tag is the summary's, so focusing the main window would
  // withdraw the summary.
  if (!shown || *shown == 0) return std::nullopt;
  return shown;
}

void withdraw_on_focus(shell::Shell& shell, shell::Window& window, shell::WindowEvent event,
                       std::string_view service_host) {
  if (event != shell::WindowEvent::kFocusGained) return;
  const std::string label = window.label();
  // A conversation window's label says it all; only main's page is read.
  const auto address = label == kMainLabel ? window.url() : std::nullopt;
  if (const auto id = conversation_in_view(label, address, service_host))
    shell.withdraw_notification(conversation_notification_tag(*id));
}

}  // namespace quillora
