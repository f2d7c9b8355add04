// Which native notification belongs to which conversation: the tag that
// makes a newer reply replace the older notification, the click that opens
// the conversation, and the moments at which a notification is withdrawn
// because its conversation is in view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/decimal_id.h"
#include "shell/shell.h"
#include "url/url.h"

namespace quillora {

inline constexpr std::string_view kSummaryNotificationTag = "summary";

// "conversation-<id>"; the summary (id 0) has the tag "summary".
std::string conversation_notification_tag(std::uint64_t id);

// The native notification of an announcement: its tag, title, body and the
// click that opens the conversation (the list in main for the summary).
shell::Notification conversation_notification(std::uint64_t id, std::string title,
                                              std::string body);

// The conversation that `address` shows: its own page, or the list page
// with it open (the first "conversation" pair of the query); 0 when that
// pair reads 0. nullopt when the page shows none.
std::optional<std::uint64_t> conversation_shown(const url::Url& address,
                                                std::string_view service_host);

// The conversation that a window puts in front of the user: a conversation
// window's own (see conversation_label), or the one the main window's page
// shows. nullopt for anything else; never 0.
std::optional<std::uint64_t> conversation_in_view(std::string_view label,
                                                  const std::optional<std::string>& address,
                                                  std::string_view service_host);

// Withdraws the notification of the conversation that `window` shows, on
// the event that it gained focus; every other event is ignored.
void withdraw_on_focus(shell::Shell& shell, shell::Window& window, shell::WindowEvent event,
                       std::string_view service_host);

}  // namespace quillora
