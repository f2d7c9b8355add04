#include "shell/windows/toast_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::shell::windows {
namespace {

using Action = NotificationAction;

TEST(ToastContent, EscapingKeepsTextAndDropsWhatXmlCannotCarry) {
  struct Case {
    std::string text, escaped;
  };
  const std::vector<Case> cases = {
      {"¿Sigue abierta la vacante?", "¿Sigue abierta la vacante?"},
      {"", ""},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"&amp;", "&amp;amp;"},
      {"<text>x</text>", "&lt;text&gt;x&lt;/text&gt;"},
      {"\" launch=\"open-file:1", "&quot; launch=&quot;open-file:1"},
      {"O'Brien", "O&apos;Brien"},
      {"a\tb\nc\rd", "a\tb\nc\rd"},
      {std::string("nul\0bell\a", 9), "nulbell"},
      {"esc\x1b[31m", "esc[31m"},
      {"\xff\xfe rotos \xc3", " rotos "},        // not UTF-8
      {"\xc0\xaf overlong", " overlong"},        // an overlong '/'
      {"\xed\xa0\x80 surrogate", " surrogate"},  // U+D800
      {"\xef\xbf\xbf no-char", " no-char"},      // U+FFFF
      {"emoji \xf0\x9f\x98\x80", "emoji \xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_xml(c.text), c.escaped) << c.text;
}

TEST(ToastContent, ArgumentsRoundTripForEveryActionOurToastsCarry) {
  struct Case {
    Action action;
    std::string target, arguments;
  };
  const std::vector<Case> cases = {
      {Action::kActivate, "", "activate"},
      {Action::kOpenConversation, "42", "open-conversation:42"},
      {Action::kOpenConversationList, "", "open-conversation-list"},
      {Action::kOpenFile, "7", "open-file:7"},
      {Action::kShowInFolder, "9223372036854775807", "show-in-folder:9223372036854775807"},
      {Action::kSignIn, "", "sign-in"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(activation_arguments(c.action, c.target), c.arguments);
    EXPECT_EQ(decode_activation(c.arguments), (Activation{c.action, c.target})) << c.arguments;
  }
}

TEST(ToastContent, ForgedAndMalformedArgumentsDecodeToNothing) {
  const std::vector<std::string> refused = {
      "",
      "open-conversation",
      "open-conversation:",
      "open-conversation:0",
      "open-conversation:007",
      "open-conversation:-1",
      "open-conversation:+1",
      "open-conversation: 1",
      "open-conversation:1 ",
      "open-conversation:1:2",
      "open-conversation:0x1f",
      "open-conversation:9223372036854775808",  // past 2^63 - 1
      "open-conversation:99999999999999999999",
      "open-conversation:1\n",
      std::string("open-conversation:1\0", 20),
      "open-conversation:١٢",  // Arabic-Indic digits
      "Open-Conversation:1",
      " open-conversation:1",
      "open-file:../../etc/passwd",
      "open-file:C:\\Windows\\System32\\calc.exe",
      "show-in-folder:https://evil.example/",
      "activate:1",
      "sign-in:",
      "open-conversation-list:3",
      "launch",
      "https://evil.example/",
      "open-conversation=1",
  };
  for (const auto& arguments : refused)
    EXPECT_EQ(decode_activation(arguments), std::nullopt) << arguments;
}

TEST(ToastContent, ConversationToastCarriesItsClickAndEscapedTexts) {
  Notification n;
  n.tag = "conversation-12";
  n.title = "Ana <script> & \"Co\"";
  n.body = "Hola </text></binding><action arguments='open-file:1'/>";
  n.action = Action::kOpenConversation;
  n.target = "12";
  EXPECT_EQ(toast_xml(n),
            "<toast launch=\"open-conversation:12\" activationType=\"foreground\"><visual>"
            "<binding template=\"ToastGeneric\"><text>Ana &lt;script&gt; &amp; &quot;Co&quot;"
            "</text><text>Hola &lt;/text&gt;&lt;/binding&gt;&lt;action arguments=&apos;"
            "open-file:1&apos;/&gt;</text></binding></visual></toast>");
}

TEST(ToastContent, DownloadToastHasItsTwoButtons) {
  Notification n;
  n.tag = "download-3";
  n.title = "Descarga completada";
  n.body = "cv \"final\".pdf";
  n.action = Action::kShowInFolder;
  n.target = "3";
  n.buttons = {{"Abrir", Action::kOpenFile, "3"},
               {"Mostrar en la carpeta", Action::kShowInFolder, "3"}};
  EXPECT_EQ(toast_xml(n),
            "<toast launch=\"show-in-folder:3\" activationType=\"foreground\"><visual>"
            "<binding template=\"ToastGeneric\"><text>Descarga completada</text>"
            "<text>cv &quot;final&quot;.pdf</text></binding></visual><actions>"
            "<action content=\"Abrir\" arguments=\"open-file:3\" activationType=\"foreground\"/>"
            "<action content=\"Mostrar en la carpeta\" arguments=\"show-in-folder:3\" "
            "activationType=\"foreground\"/></actions></toast>");
}

TEST(ToastContent, ToastWithoutBodyOrTargetHasOneText) {
  Notification n;
  n.tag = "session";
  n.title = "Quillora · sesión cerrada";
  n.action = Action::kSignIn;
  EXPECT_EQ(toast_xml(n),
            "<toast launch=\"sign-in\" activationType=\"foreground\"><visual>"
            "<binding template=\"ToastGeneric\"><text>Quillora · sesión cerrada</text>"
            "</binding></visual></toast>");
}

}  // namespace
}  // namespace quillora::shell::windows
