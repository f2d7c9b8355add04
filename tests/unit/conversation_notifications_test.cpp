// Which notification is which conversation's: tags, click targets, and the
// windows whose focus withdraws a conversation's notification.
#include "app/conversation_notifications.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace quillora {
namespace {

using testing::FakeShell;

TEST(ConversationNotifications, TagIsDerivedFromTheConversation) {
  // Id 0 stands for no single conversation and gets the fixed tag of the summary. The largest
  // 64-bit id needs the u suffix because it doesn't fit a signed type.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {12, "conversation-12"},
      {1, "conversation-1"},
      {18446744073709551615u, "conversation-18446744073709551615"},
      {0, "summary"},
  };
  for (const auto& [id, tag] : cases) EXPECT_EQ(conversation_notification_tag(id), tag) << id;
}

TEST(ConversationNotifications, ClickOpensTheConversationOrTheList) {
  // The id travels as decimal text in target, the form decode_positive_target reads back after a
  // click. Title and text pass through unchanged.
  const auto reply = conversation_notification(12, "Nuevo mensaje de Ana", "Hola");
  EXPECT_EQ(reply.tag, "conversation-12");
  EXPECT_EQ((std::pair{reply.title, reply.body}),
            (std::pair<std::string, std::string>{"Nuevo mensaje de Ana", "Hola"}));
  EXPECT_EQ(reply.action, shell::NotificationAction::kOpenConversation);
  EXPECT_EQ(reply.target, "12");
  EXPECT_TRUE(reply.buttons.empty());

  const auto summary = conversation_notification(0, "3 conversaciones", "Tienen respuestas nuevas");
  EXPECT_EQ(summary.tag, "summary");
  EXPECT_EQ(summary.action, shell::NotificationAction::kOpenConversationList);
  // The list needs no id, so its target is empty, which decode_positive_target would refuse.
  EXPECT_EQ(summary.target, "");
}

TEST(ConversationNotifications, TargetIsAPositiveDecimalOnly) {
  // Just one spelling of each number is accepted: ASCII digits with no sign, blank or leading
  // zero. "12" gives 12 while "012" and "+12" give nothing, and a value past 64 bits is refused
  // rather than wrapped around.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"12", 12},
      {"1", 1},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},  // beyond 64 bits
      {"0", std::nullopt},
      {"", std::nullopt},
      {"012", std::nullopt},
      {"+12", std::nullopt},
      {"-12", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12a", std::nullopt},
      {"1e3", std::nullopt},
      {"0x1f", std::nullopt},
      {"١٢", std::nullopt},  // Arabic-Indic digits
  };
  for (const auto& [target, id] : cases) EXPECT_EQ(decode_positive_target(target), id) << target;
}

TEST(ConversationNotifications, ConversationInViewByLabelAndMainPage) {
  struct Case {
    const char* label;
    std::optional<std::string> url;
    std::optional<std::uint64_t> id;
  };
  const std::string list = "https://svc.example/admin/conversations";
  // A conv- label decides alone, so the URL may be missing or foreign. For main, the id comes from
  // the path or the conversation query parameter, and only on the service host. The query value is
  // read less strictly than a click target: %2B12 decodes to +12 and still gives 12. Any other
  // label gives nothing, even on a conversation's page.
  const Case cases[] = {
      {"conv-12", std::nullopt, 12},
      {"conv-12", "https://other.example/", 12},  // its label says which
      {"conv-0", std::nullopt, std::nullopt},
      {"conv-x", std::nullopt, std::nullopt},
      {"conv-", std::nullopt, std::nullopt},
      {"main", list + "/12", 12},
      {"main", list + "?filter=todas&conversation=12", 12},
      {"main", list + "?conversation=%2B12", 12},
      {"main", list + "?conversation=0", std::nullopt},
      {"main", list, std::nullopt},
      {"main", list + "?conversation=12a", std::nullopt},
      {"main", "https://other.example/admin/conversations/12", std::nullopt},
      {"main", "quillora://app/index.html", std::nullopt},
      {"main", "not a url", std::nullopt},
      {"main", std::nullopt, std::nullopt},
      {"popup", list + "/12", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(conversation_in_view(c.label, c.url, "svc.example"), c.id)
        << c.label << " " << c.url.value_or("(none)");
}

TEST(ConversationNotifications, FocusGainWithdrawsTheConversationInView) {
  struct Case {
    const char* label;
    std::optional<std::string> url;
    shell::WindowEvent event;
    // The tags expected to be withdrawn; empty when the event is a lost focus or no conversation
    // is in view.
    std::vector<std::string> withdrawn;
  };
  const std::string list = "https://svc.example/admin/conversations";
  const Case cases[] = {
      {"conv-12", list + "/12", shell::WindowEvent::kFocusGained, {"conversation-12"}},
      {"conv-12", list + "/12", shell::WindowEvent::kFocusLost, {}},
      {"main", list + "?conversation=7", shell::WindowEvent::kFocusGained, {"conversation-7"}},
      {"main", list, shell::WindowEvent::kFocusGained, {}},
      {"main", std::nullopt, shell::WindowEvent::kFocusGained, {}},
  };
  for (const auto& c : cases) {
    // A new shell for each case, so its list of withdrawn tags starts empty.
    FakeShell shell;
    shell::WindowSpec spec;
    spec.label = c.label;
    // Fatal, because created.back() on an empty list would be undefined behaviour. The spec is
    // moved from here, so its label has to be set beforehand.
    ASSERT_TRUE(shell.create_window(std::move(spec)).ok());
    // The page's address is set on the window after creation; nullopt stands for a window whose
    // URL isn't known.
    shell.created.back()->current_url = c.url;
    // The window's label and current URL lead to the id, and the id to the tag: main with
    // ?conversation=7 withdraws "conversation-7".
    withdraw_on_focus(shell, *shell.created.back(), c.event, "svc.example");
    EXPECT_EQ(shell.withdrawn, c.withdrawn) << c.label << " " << c.url.value_or("(none)");
  }
}

}  // namespace
}  // namespace quillora
