// A page's command, as the bridge hands it over: a name and an argument
// record, from a page address and a window label, through the permission
// check, the decoding and the dispatch. Whatever arrives, nothing throws, the
// page's promise is settled exactly once, and no work runs for a refused call.
//
// Input: the page address, the window label, the command name and the JSON
// argument record, separated by NUL bytes (missing parts are empty).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/permissions.h"

namespace {

using namespace quillora;

const Permissions& permissions() {
  static const Permissions built =
      Permissions::built_in("https://app.example.com", "quillora://app").value();
  return built;
}

std::vector<std::string_view> split(std::string_view input, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const auto at = input.find('\0');
    if (at == std::string_view::npos) break;
    out.push_back(input.substr(0, at));
    input.remove_prefix(at + 1);
  }
  out.push_back(input);
  out.resize(parts);
  return out;
}

[[noreturn]] void fail(const char* what, const shell::CommandCall& call) {
  std::fprintf(stderr, "%s\npage: %s\nwindow: %s\nname: %s\nargs: %s\n", what,
               call.page_url.c_str(), call.window_label.c_str(), call.name.c_str(),
               call.args_json.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = split(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  const shell::CommandCall call{std::string(parts[2]), std::string(parts[3]), std::string(parts[1]),
                                std::string(parts[0])};

  int settled = 0, worked = 0;
  CommandHandlers handlers;
  handlers.notify_message = [&](const NotifyMessageArgs&) { ++worked; };
  handlers.open_conversation = [&](const OpenConversationArgs&) -> shell::Expected<void> {
    ++worked;
    return {};
  };
  handlers.set_unread = [&](const SetUnreadArgs&) { ++worked; };
  handlers.set_inbox_state = [&](const SetInboxStateArgs&) { ++worked; };
  const shell::Reply reply{[&](std::string_view) { ++settled; },
                           [&](std::string_view) { ++settled; }};

  try {
    const bool allowed = permissions().check(call.name, call.page_url, call.window_label);
    handle_command(call, permissions(), handlers, reply);
    if (settled != 1) fail("the reply was not settled exactly once", call);
    if (!allowed && worked != 0) fail("a refused command ran", call);
    if (worked > 1) fail("one command ran twice", call);
    // The decoders on their own, for every name.
    (void)decode_notify_message(call.args_json);
    (void)decode_open_conversation(call.args_json);
    (void)decode_set_unread(call.args_json);
    (void)decode_set_inbox_state(call.args_json);
  } catch (...) {
    fail("an exception escaped", call);
  }
  return 0;
}
