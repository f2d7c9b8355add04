// The globals both the program and the page script name, written once.
#include "shell/page_globals.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/bridge_page.h"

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

}  // namespace
}  // namespace quillora
