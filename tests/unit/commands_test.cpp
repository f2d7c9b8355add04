/*
 * Checks how a command sent by a page becomes a handler call and a single reply. A Recorder
 * supplies both the handlers, which log each call as a line of text, and the reply, whose
 * settlements it counts. Most tests call dispatch_command directly, which decodes the JSON record
 * and reports through its return value whether the name is known. The last test goes through
 * handle_command, which checks the window label and page URL against the permissions before any
 * handler runs. In both, a refused call must leave the log empty.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reply_recorder.h"
#include "shell/bridge_page.h"

namespace quillora {
namespace {

// The settlement a command received, and what its handlers were called with.
struct Recorder : testing::ReplyRecorder {
  std::vector<std::string> calls;
  // When set, the open handler fails with this text instead of succeeding.
  std::optional<std::string> open_failure;

  // The lambdas capture this, so the Recorder has to outlive the handlers it returns; each test
  // keeps it on the stack for the whole dispatch.
  CommandHandlers handlers() {
    return {
        [this](const NotifyMessageArgs& a) {
          calls.push_back("notify " + std::to_string(a.id) + " [" + a.name + "] [" + a.text + "]");
        },
        [this](const OpenConversationArgs& a) -> shell::Expected<void> {
          // Logged before the failure is returned, so a failed open still shows up in calls. The
          // title is put in brackets, which makes its spaces visible and tells an empty title from
          // an absent one.
          calls.push_back("open " + std::to_string(a.id) + (a.title ? " [" + *a.title + "]" : ""));
          if (open_failure) return shell::Error{*open_failure};
          return {};
        },
        [this](const SetUnreadArgs& a) { calls.push_back("unread " + std::to_string(a.count)); },
        [this](const SetInboxStateArgs& a) {
          // Only two states are compared; any other value is logged as service_error.
          calls.push_back(a.state == InboxState::kSessionEnded  ? "state session_ended"
                          : a.state == InboxState::kUnreachable ? "state unreachable"
                                                                : "state service_error");
        },
    };
  }
};

// `error_key` empty: the record is accepted and the handler sees `call`.
struct DecodeCase {
  std::string command, args, error_key, call;
};

TEST(Commands, DecodesRecordsAndRefusesTheFirstBadKey) {
  // A count fits 32 bits and an id 64: 4294967295 is accepted as a count and 4294967296 refused.
  // Numbers have to be written as integers, so 2.0 and 1e3 are refused although their values are
  // whole, while -0 passes as 0. A null title equals a missing one, but null is refused for
  // required keys. Unknown keys are ignored. States match exactly, including length, so a trailing
  // space or NUL is refused.
  const std::vector<DecodeCase> cases = {
      {"set_unread", R"({"count":3})", "", "unread 3"},
      {"set_unread", R"({"count":0})", "", "unread 0"},
      {"set_unread", R"({"count":4294967295})", "", "unread 4294967295"},
      {"set_unread", R"({"count":4294967296})", "count", ""},
      {"set_unread", R"({"count":-1})", "count", ""},
      {"set_unread", R"({"count":2.5})", "count", ""},
      {"set_unread", R"({"count":2.0})", "count", ""},
      {"set_unread", R"({"count":1e3})", "count", ""},
      {"set_unread", R"({"count":"3"})", "count", ""},
      {"set_unread", R"({"count":true})", "count", ""},
      {"set_unread", R"({"count":null})", "count", ""},
      {"set_unread", R"({"count":[3]})", "count", ""},
      {"set_unread", R"({})", "count", ""},
      {"set_unread", R"([3])", "count", ""},
      {"set_unread", R"(not json)", "count", ""},
      {"set_unread", R"({"count":5,"extra":{"x":1}})", "", "unread 5"},
      {"notify_message", R"({"id":12,"name":"Ana","text":"Hola"})", "", "notify 12 [Ana] [Hola]"},
      {"notify_message",
       R"({"id":0,"name":"3 conversaciones más","text":"Tienen respuestas nuevas"})", "",
       "notify 0 [3 conversaciones más] [Tienen respuestas nuevas]"},
      {"notify_message", R"({"id":18446744073709551615,"name":"","text":""})", "",
       "notify 18446744073709551615 [] []"},
      {"notify_message", R"({"id":-0,"name":"a","text":"b"})", "", "notify 0 [a] [b]"},
      {"notify_message", R"({"id":18446744073709551616,"name":"a","text":"b"})", "id", ""},
      {"notify_message", R"({"id":-5,"name":"a","text":"b"})", "id", ""},
      {"notify_message", R"({"id":"12","name":"a","text":"b"})", "id", ""},
      {"notify_message", R"({"id":12,"text":"b"})", "name", ""},
      {"notify_message", R"({"id":12,"name":null,"text":"b"})", "name", ""},
      {"notify_message", R"({"id":12,"name":"a"})", "text", ""},
      {"notify_message", R"({"id":12,"name":"a","text":7})", "text", ""},
      {"notify_message", R"({"name":5,"text":7})", "id", ""},  // the first refusal wins
      {"notify_message", R"({"id":1,"name":3})", "name", ""},
      {"open_conversation", R"({"id":12})", "", "open 12"},
      {"open_conversation", R"({"id":12,"title":null})", "", "open 12"},
      {"open_conversation", R"({"id":12,"title":"  Ana "})", "", "open 12 [  Ana ]"},
      {"open_conversation", R"({"id":0})", "", "open 0"},
      {"open_conversation", R"({"id":12,"title":5})", "title", ""},
      {"open_conversation", R"({"id":12,"title":false})", "title", ""},
      {"open_conversation", R"({"id":1.5,"title":5})", "id", ""},
      {"open_conversation", R"({"title":"Ana"})", "id", ""},
      {"set_inbox_state", R"({"state":"session_ended"})", "", "state session_ended"},
      {"set_inbox_state", R"({"state":"unreachable","count":3})", "", "state unreachable"},
      {"set_inbox_state", R"({"state":"service_error"})", "", "state service_error"},
      {"set_inbox_state", R"({"state":"Unreachable"})", "state", ""},
      {"set_inbox_state", R"({"state":"unreachable "})", "state", ""},
      {"set_inbox_state", R"({"state":"unreachable\u0000"})", "state", ""},
      {"set_inbox_state", R"({"state":""})", "state", ""},
      {"set_inbox_state", R"({"state":1})", "state", ""},
      {"set_inbox_state", R"({"state":null})", "state", ""},
      {"set_inbox_state", R"({"state":["unreachable"]})", "state", ""},
      {"set_inbox_state", R"({})", "state", ""},
  };
  for (const auto& c : cases) {
    Recorder r;
    // True means only that the name belongs to a known command. A refused record returns true as
    // well, with the refusal delivered through the reply.
    ASSERT_TRUE(dispatch_command(c.command, c.args, r.handlers(), r.reply()));
    const auto where = c.command + " " + c.args;
    EXPECT_EQ(r.settlements, 1) << where;
    if (c.error_key.empty()) {
      // These commands have no result, so success resolves with the JSON text null.
      EXPECT_EQ(r.resolved, "null") << where;
      EXPECT_EQ(r.calls, std::vector<std::string>{c.call}) << where;
    } else {
      // Fatal, because the next lines dereference the rejection text.
      ASSERT_TRUE(r.rejected) << where;
      // The backquotes make the search match the whole key, as in `id`, rather than any word that
      // happens to contain it.
      EXPECT_NE(r.rejected->find("`" + c.error_key + "`"), std::string::npos) << *r.rejected;
      EXPECT_NE(r.rejected->find("`" + c.command + "`"), std::string::npos) << *r.rejected;
      EXPECT_TRUE(r.calls.empty()) << where;  // no work on a refused record
    }
  }
}

TEST(Commands, AFailedWindowCreationRejectsWithTheShellsErrorText) {
  Recorder r;
  // The record itself is valid, so the handler does run. Its error text has to reach the page
  // unchanged, without the key and command names that a decoding refusal carries.
  r.open_failure = "no se pudo crear la ventana";
  ASSERT_TRUE(dispatch_command("open_conversation", R"({"id":7})", r.handlers(), r.reply()));
  EXPECT_EQ(r.rejected, "no se pudo crear la ventana");
  EXPECT_EQ(r.settlements, 1);
}

// Names are compared exactly, with no folding of case and no trimming. For an unknown name the
// function returns false and leaves the reply unsettled, so the caller still has to answer the
// page.
TEST(Commands, OtherNamesAreNotTheShells) {
  for (const std::string name : {"Set_unread", "SET_UNREAD", "set_unrea", "open", "notify_message ",
                                 "", "plugin:window|close"}) {
    Recorder r;
    // This record would satisfy set_unread, notify_message and open_conversation, so a near miss
    // of one of those can fail only because of its name.
    EXPECT_FALSE(dispatch_command(name, R"({"count":1,"id":1,"name":"a","text":"b"})", r.handlers(),
                                  r.reply()))
        << name;
    EXPECT_EQ(r.settlements, 0) << name;
    EXPECT_TRUE(r.calls.empty()) << name;
  }
}

TEST(Commands, BridgePathChecksPermissionBeforeAnyWork) {
  // Takes the service's origin and the program's own local origin. Building the permissions can
  // fail, hence the check before value() is used below.
  const auto permissions = Permissions::built_in("https://app.example.com", "quillora://app");
  ASSERT_TRUE(permissions.ok());
  struct Case {
    shell::CommandCall call;
    std::optional<std::string> work;  // nullopt: rejected with no effect
  };
  // Permission depends on the command, the window label and the page's origin together. Both main
  // and conv-4 pass on the service origin, at whatever path. The local start page may not notify,
  // the label popup is refused even on the service origin, and http in place of https counts as
  // another origin.
  const std::vector<Case> cases = {
      {{"set_unread", R"({"count":2})", "main", "https://app.example.com/admin"}, "unread 2"},
      {{"open_conversation", R"({"id":9})", "conv-4",
        "https://app.example.com/admin/conversations/4"},
       "open 9"},
      {{"notify_message", R"({"id":1,"name":"a","text":""})", "main",
        "https://app.example.com/admin/conversations"},
       "notify 1 [a] []"},
      {{"notify_message", R"({"id":1,"name":"a","text":""})", "main", "quillora://app/index.html"},
       std::nullopt},
      {{"set_unread", R"({"count":2})", "main", "https://www.paypal.com/"}, std::nullopt},
      {{"open_conversation", R"({"id":9})", "popup", "https://app.example.com/admin"},
       std::nullopt},
      {{"set_unread", R"({"count":2})", "main", "http://app.example.com/admin"}, std::nullopt},
      {{"plugin:window|close", "{}", "main", "https://app.example.com/admin"}, std::nullopt},
      {{"unknown", "{}", "main", "https://app.example.com/admin"}, std::nullopt},
  };
  for (const auto& c : cases) {
    Recorder r;
    // Unlike dispatch_command, this settles the reply for unknown names too, so a page is never
    // left waiting.
    handle_command(c.call, permissions.value(), r.handlers(), r.reply());
    EXPECT_EQ(r.settlements, 1) << c.call.name << " from " << c.call.page_url;
    if (c.work) {
      EXPECT_EQ(r.resolved, "null") << c.call.name;
      EXPECT_EQ(r.calls, std::vector<std::string>{*c.work});
    } else {
      // Every refusal reads the same: nothing of the window, the page or the
      // command table.
      EXPECT_EQ(r.rejected, std::string(shell::kRefused))
          << c.call.name << " from " << c.call.page_url;
      EXPECT_TRUE(r.calls.empty()) << c.call.name << " from " << c.call.page_url;
    }
  }
}

}  // namespace
}  // namespace quillora
