/*
 * Turns a bridge call into a typed handler call and settles its reply. handle_command checks the
 * permission, dispatch_command looks the name up in kCommands, and the run_command instance in
 * that row decodes the JSON, runs the handler and answers. Each decoder reads its fields through a
 * Record, which keeps the error text of a refusal. A new command needs an argument struct, a
 * decoder, a member in CommandHandlers and a row in the table.
 */
#include "app/commands.h"

#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "shell/bridge_page.h"

namespace quillora {
namespace {

using nlohmann::json;

// Reads the fields of one argument record, remembering why the last one was
// refused. A record that is not a JSON object has no keys at all.
class Record {
 public:
  // `command` is kept as a view, so its text must outlive the record; the decoders pass string
  // literals. With exceptions off, malformed JSON parses to a value that is not an object, so
  // fields_ stays empty and the first required key is refused.
  Record(std::string_view command, std::string_view args_json) : command_(command) {
    json parsed = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) fields_ = std::move(parsed);
  }

  // A JSON integer from 0 to `max`; no fraction, exponent, string or sign.
  std::optional<std::uint64_t> unsigned_integer(std::string_view key, std::uint64_t max) {
    // With `max` 4294967295, the value 4294967295 passes and 4294967296 is refused, as are 3.0,
    // "3" and a missing key.
    const json* v = field(key);
    // The parser keeps integers it can hold exactly as unsigned or signed;
    // a fraction, an exponent or a value beyond 64 bits makes a float.
    if (v && v->is_number_unsigned() && v->get<std::uint64_t>() <= max)
      return v->get<std::uint64_t>();
    if (v && v->is_number_integer() && !v->is_number_unsigned() && v->get<std::int64_t>() == 0)
      return 0;  // "-0" is zero, not a negative integer
    // The wording follows from `max` alone: any limit other than the 32-bit one is reported as
    // 64-bit.
    refuse(key, max == std::numeric_limits<std::uint32_t>::max()
                    ? "expected an unsigned 32-bit integer"
                    : "expected an unsigned 64-bit integer");
    return std::nullopt;
  }

  std::optional<std::string> text(std::string_view key) {
    const json* v = field(key);
    if (v && v->is_string()) return v->get<std::string>();
    refuse(key, "expected a string");
    return std::nullopt;
  }

  // Absent and null both give "no text"; the outer nullopt is a refusal.
  std::optional<std::optional<std::string>> optional_text(std::string_view key) {
    const json* v = field(key);
    // The inner type is spelled out because returning std::nullopt would empty the outer optional,
    // which callers take as a refusal. For {"title": null} the outer one is engaged and the inner
    // one empty, so decoding goes on.
    if (!v || v->is_null()) return std::optional<std::string>();
    if (v->is_string()) return std::optional<std::string>(v->get<std::string>());
    refuse(key, "expected a string or null");
    return std::nullopt;
  }

  // A JSON string equal to one of `names`: its index.
  std::optional<std::size_t> one_of(std::string_view key,
                                    std::initializer_list<std::string_view> names) {
    const json* v = field(key);
    if (v && v->is_string()) {
      const auto& given = v->get_ref<const std::string&>();
      std::size_t i = 0;
      for (const auto name : names) {
        // The index is the position in `names`, so a caller can use it on an array in the same
        // order. The match is exact, case included.
        if (given == name) return i;
        ++i;
      }
    }
    // For the names a and b this builds: expected "a" or "b".
    std::string expected;
    for (const auto name : names)
      expected += (expected.empty() ? "\"" : " or \"") + std::string(name) + "\"";
    refuse(key, "expected " + expected);
    return std::nullopt;
  }

  shell::Error error() const { return {error_}; }

 private:
  // The pointer refers into fields_ and is valid only as long as the record.
  const json* field(std::string_view key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : &*it;
  }
  // Overwrites any earlier refusal. The decoders return at the first one, so that is the one
  // error() reports.
  void refuse(std::string_view key, std::string_view reason) {
    error_ = "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
             "`: " + std::string(reason);
  }

  std::string_view command_;
  json fields_ = json::object();
  std::string error_;
};

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
// Also selects the 32-bit wording in unsigned_integer, which compares `max` with this value.
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

}  // namespace

shell::Expected<NotifyMessageArgs> decode_notify_message(std::string_view args_json) {
  Record r("notify_message", args_json);
  const auto id = r.unsigned_integer("id", kU64Max);
  if (!id) return r.error();
  auto name = r.text("name");
  if (!name) return r.error();
  auto text = r.text("text");
  if (!text) return r.error();
  return NotifyMessageArgs{*id, std::move(*name), std::move(*text)};
}

shell::Expected<OpenConversationArgs> decode_open_conversation(std::string_view args_json) {
  Record r("open_conversation", args_json);
  const auto id = r.unsigned_integer("id", kU64Max);
  if (!id) return r.error();
  auto title = r.optional_text("title");
  if (!title) return r.error();
  return OpenConversationArgs{*id, std::move(*title)};
}

shell::Expected<SetUnreadArgs> decode_set_unread(std::string_view args_json) {
  Record r("set_unread", args_json);
  const auto count = r.unsigned_integer("count", kU32Max);
  if (!count) return r.error();
  // The cast cannot lose bits, since the decoder has already refused anything above kU32Max.
  return SetUnreadArgs{static_cast<std::uint32_t>(*count)};
}

shell::Expected<SetInboxStateArgs> decode_set_inbox_state(std::string_view args_json) {
  Record r("set_inbox_state", args_json);
  const auto state = r.one_of("state", {"session_ended", "unreachable", "service_error"});
  if (!state) return r.error();
  // Must stay in the order of the names passed to one_of: "unreachable" has index 1 and so gives
  // kUnreachable.
  constexpr InboxState kStates[] = {InboxState::kSessionEnded, InboxState::kUnreachable,
                                    InboxState::kServiceError};
  return SetInboxStateArgs{kStates[*state]};
}

namespace {

// A handler's outcome as one type: the handlers that cannot fail give nothing back.
template <class Handler, class Args>
shell::Expected<void> run_handler(const Handler& handler, const Args& args) {
  // The branch is chosen at compile time because a void call cannot be returned as an Expected.
  // The handler must be set: calling an empty std::function throws, and the reply would not be
  // settled here.
  if constexpr (std::is_void_v<decltype(handler(args))>) {
    handler(args);
    return {};
  } else {
    return handler(args);
  }
}

// Decodes a command's arguments, runs its handler and settles the reply.
template <auto decode, auto handler>
void run_command(std::string_view args_json, const CommandHandlers& handlers,
                 const shell::Reply& reply) {
  const auto args = decode(args_json);
  // A refused record ends here, before the handler runs, so bad arguments have no effect beyond
  // the rejection.
  if (!args) {
    reply.reject(args.error().message);
    return;
  }
  const shell::Expected<void> done = run_handler(handlers.*handler, args.value());
  if (!done) {
    reply.reject(done.error().message);
  } else {
    reply.resolve("null");
  }
}

// Commands with different argument types fit one table because `run` takes the raw JSON text; the
// concrete type exists only inside each run_command instance.
struct Command {
  std::string_view name;
  void (*run)(std::string_view args_json, const CommandHandlers&, const shell::Reply&);
};

// Each row names its decoder and handler as template arguments, so pairing a decoder with the
// handler of another record does not compile.
constexpr Command kCommands[] = {
    {"notify_message", run_command<decode_notify_message, &CommandHandlers::notify_message>},
    {"open_conversation",
     run_command<decode_open_conversation, &CommandHandlers::open_conversation>},
    {"set_unread", run_command<decode_set_unread, &CommandHandlers::set_unread>},
    {"set_inbox_state", run_command<decode_set_inbox_state, &CommandHandlers::set_inbox_state>},
};

}  // namespace

bool dispatch_command(std::string_view name, std::string_view args_json,
                      const CommandHandlers& handlers, const shell::Reply& reply) {
  // The first match wins, so names in the table must be unique.
  for (const Command& command : kCommands) {
    if (command.name == name) {
      command.run(args_json, handlers, reply);
      return true;
    }
  }
  return false;
}

void handle_command(const shell::CommandCall& call, const Permissions& permissions,
                    const CommandHandlers& handlers, const shell::Reply& reply) {
  if (!permissions.check(call.name, call.page_url, call.window_label)) {
    reply.reject(shell::kRefused);
    return;
  }
  // A true result means run_command has already settled the reply, so only false may be answered
  // here. Both refusals carry the same text, so a page cannot tell an unknown command from a
  // forbidden one.
  if (!dispatch_command(call.name, call.args_json, handlers, reply)) reply.reject(shell::kRefused);
}

}  // namespace quillora
