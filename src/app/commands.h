// The commands that pages send through the bridge (kCommands): their argument
// records, decoding, dispatch and replies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/inbox_indicator.h"
#include "app/permissions.h"
#include "shell/shell.h"

namespace quillora {

struct NotifyMessageArgs {
  std::uint64_t id = 0;
  std::string name;
  std::string text;
};

struct OpenConversationArgs {
  std::uint64_t id = 0;
  std::optional<std::string> title;
};

struct SetUnreadArgs {
  std::uint32_t count = 0;
};

// `state`: "session_ended", "unreachable" or "service_error", nothing else.
struct SetInboxStateArgs {
  InboxState state = InboxState::kUnreachable;
};

// Decoders of the argument records (JSON text). Keys are read in the order of
// each record; the first refused one fails the whole record with an error
// that names the command and the key. Extra keys are ignored.
shell::Expected<NotifyMessageArgs> decode_notify_message(std::string_view args_json);
shell::Expected<OpenConversationArgs> decode_open_conversation(std::string_view args_json);
shell::Expected<SetUnreadArgs> decode_set_unread(std::string_view args_json);
shell::Expected<SetInboxStateArgs> decode_set_inbox_state(std::string_view args_json);

// The work behind each command, supplied by the application.
struct CommandHandlers {
  std::function<void(const NotifyMessageArgs&)> notify_message;
  // The window shell's error when the window cannot be opened.
  std::function<shell::Expected<void>(const OpenConversationArgs&)> open_conversation;
  std::function<void(const SetUnreadArgs&)> set_unread;
  std::function<void(const SetInboxStateArgs&)> set_inbox_state;
};

// Runs the command `name` (matched exactly) and settles `reply` once: null on
// success, the argument error or the work's error text otherwise. Returns
// false, leaving `reply` untouched, when the name is none of the commands.
bool dispatch_command(std::string_view name, std::string_view args_json,
                      const CommandHandlers& handlers, const shell::Reply& reply);

// The whole bridge path of one call: the permission check first (a refused
// call is rejected and has no effect), then dispatch; an unknown name is
// rejected too. Always settles `reply` exactly once.
void handle_command(const shell::CommandCall& call, const Permissions& permissions,
                    const CommandHandlers& handlers, const shell::Reply& reply);

}  // namespace quillora
