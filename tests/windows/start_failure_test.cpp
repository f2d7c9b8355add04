// Every start failure has its own sentence for the user.
#include "shell/windows/start_failure.h"

#include <gtest/gtest.h>

#include <set>

namespace quillora::shell::windows {
namespace {

using Kind = StartFailure::Kind;

// Checks the user-facing sentences made from a failure kind and a detail string. The
// missing-runtime sentence is compared whole, while the other kinds are checked for a telling
// fragment and for the program's name.
TEST(StartFailure, AMissingRuntimeIsToldInTheProgramsWords) {
  // The code is passed in but the expected sentence has no trace of it, so this kind drops its
  // detail.
  EXPECT_EQ(start_failure_text({Kind::kNoRuntime, "0x80070002"}),
            "Para abrir Quillora hace falta Microsoft Edge WebView2 Runtime, que no está "
            "instalado en este equipo.");
}

TEST(StartFailure, EachFailureHasItsOwnSentenceWithItsDetail) {
  struct Case {
    Kind kind;
    const char* detail;
    const char* contains;
  };
  // A set drops equal strings, so two kinds sharing one sentence would leave fewer than five
  // entries at the end.
  std::set<std::string> texts;
  for (auto c : {Case{Kind::kProfileHeld, "", "ya está abierto con este perfil"},
                 Case{Kind::kNoAnswer, "", "no responde"},
                 Case{Kind::kFolder, "C:\\Users\\ana\\AppData\\Local\\x", "C:\\Users\\ana"},
                 Case{Kind::kEnvironment, "0x80004005", "0x80004005"},
                 Case{Kind::kOther, "la aplicación no se pudo crear", "no se pudo crear"}}) {
    std::string text = start_failure_text({c.kind, c.detail});
    EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    EXPECT_NE(text.find("Quillora"), std::string::npos) << text;
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), 5u);
}

}  // namespace
}  // namespace quillora::shell::windows
