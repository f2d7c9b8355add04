// Scripts for a web view carry their own check of where they run.
#include "shell/guarded_script.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::shell {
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
      // Single quotes, a backslash and every line terminator stay inside the
      // literal: none ends it, none ends the line of the check.
      {origin_guarded_script("https://x'\\\n\r\xE2\x80\xA8\xE2\x80\xA9", script),
       "if (!(window === window.top && location.origin === "
       "\"https://x'\\\\\\n\\r\\u2028\\u2029\")) return;\n"},
      {origin_guarded_script("quillora://app", script),
       "if (!(window === window.top && location.origin === \"quillora://app\")) return;\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, "(() => {\n" + c.check + script + "\n})();");
  }
}

}  // namespace
}  // namespace quillora::shell
