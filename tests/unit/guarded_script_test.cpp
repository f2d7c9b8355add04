// Scripts for the Windows web view carry their own check of where they run.
#include "shell/windows/guarded_script.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::shell::windows {
namespace {

TEST(GuardedScript, ChecksTheTopFrameAndTheOriginBeforeTheScriptRuns) {
  const std::string script = "notify(\"hola\");";
  struct Case {
    std::string built;
    std::string check;
  };
  const Case cases[] = {
      {top_frame_script(script), "if (!(window === window.top)) return;\n"},
      {origin_guarded_script("https://svc.example:8443", script),
       "if (!(window === window.top && location.origin === \"https://svc.example:8443\")) "
       "return;\n"},
      // An origin is only ever a serialised origin, but its text stays a
      // string literal whatever it holds.
      {origin_guarded_script("https://x\"||1||\"", script),
       "if (!(window === window.top && location.origin === \"https://x\\\"||1||\\\"\")) "
       "return;\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, "(() => {\n" + c.check + script + "\n})();");
  }
}

}  // namespace
}  // namespace quillora::shell::windows
