// The globals both the program and the page script name, written once.
#include "shell/page_globals.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/bridge_page.h"
#include "shell/guarded_script.h"

namespace quillora {
namespace {

TEST(PageGlobals, PlaceholdersBecomeTheGlobalsNames) {
  struct Case {
    std::string script, filled;
  };
  const std::vector<Case> cases = {
      {"window.@SHELL_BRIDGE@", "window.__shellBridge"},
      {"@BRIDGE_SECRET@ @BRIDGE_FLUSH@", "__quilloraBridgeSecret __quilloraBridgeFlush"},
      {"'@BRIDGE_REQUEST@','@BRIDGE_REPLY@','@BRIDGE_REPLY@'",
       "'quillora-bridge-request','quillora-bridge-reply','quillora-bridge-reply'"},
      {"@UNKNOWN@ and a@b.c stay", "@UNKNOWN@ and a@b.c stay"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(page_globals::with_globals(c.script), c.filled) << c.script;
}

// The page's half of the bridge names the same globals and events that the
// page script and every relay use, and no placeholder is left over.
TEST(PageGlobals, ThePageBridgeNamesTheSharedGlobals) {
  const std::string script = shell::page_bridge_script();
  EXPECT_FALSE(std::regex_search(script, std::regex("@[A-Z_]+@")));
  for (const auto name :
       {page_globals::kShellBridge, page_globals::kBridgeRequest, page_globals::kBridgeReply}) {
    EXPECT_NE(script.find("\"" + std::string(name) + "\""), std::string::npos) << name;
  }
}

// The bridge's scripts run only past the guard of their origin, quoted so
// that no origin text can end the check early; no origin, no script at all.
TEST(PageGlobals, TheBridgeRunsOnlyInTopLevelDocumentsOfItsOrigin) {
  EXPECT_EQ(shell::only_in_documents_of("", "bridge();"), "");
  const std::string guarded = shell::only_in_documents_of("https://svc.example", "bridge();");
  EXPECT_EQ(guarded,
            "(() => {\nif (!(window === window.top && !window.opener && "
            "location.origin === \"https://svc.example\")) return;\nbridge();\n})();");
  const std::string odd = shell::only_in_documents_of("a\") || (\"", "bridge();");
  EXPECT_NE(odd.find("location.origin === \"a\\\") || (\\\"\")) return;"), std::string::npos)
      << odd;
}

}  // namespace
}  // namespace quillora
