// Scripts for a web view carry their own check of where they run.
#include "shell/guarded_script.h"

#include <gtest/gtest.h>

#include <optional>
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

TEST(GuardedScript, ADocumentsOriginIsTheOneItsPageSees) {
  struct Case {
    const char* address;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {"https://svc.example/admin?x=1#y", "https://svc.example"},
      {"https://SVC.example:443/", "https://svc.example"},
      {"https://svc.example:8443/admin", "https://svc.example:8443"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example"},
      // The local asset origin is not special, yet its pages have an origin.
      {"quillora://app/offline.html?u=https%3A%2F%2Fsvc.example%2F", "quillora://app"},
      {"quillora://app:7/x", "quillora://app:7"},
      {"about:blank", std::nullopt},
      {"data:text/html,hola", std::nullopt},
      {"blob:https://svc.example:8443/1234", "https://svc.example:8443"},
      {"blob:quillora://app/1234", std::nullopt},
      {"file:///home/x.html", std::nullopt},
      {"", std::nullopt},
      {"no es una dirección", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(document_origin(c.address), c.origin) << c.address;
  EXPECT_EQ(script_for_document("quillora://app/offline.html", "retry()"),
            origin_guarded_script("quillora://app", "retry()"));
  EXPECT_FALSE(script_for_document("about:blank", "retry()"));
}

}  // namespace
}  // namespace quillora::shell
