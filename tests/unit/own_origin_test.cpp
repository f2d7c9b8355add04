// The program's own origin in a Windows web view: reached only by the back
// end's own navigations, and served only to one of its pages at the top.
#include "shell/windows/own_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::shell::windows {
namespace {

constexpr const char* kStart = "quillora://app/start.html";

TEST(OwnOrigin, OnlyTheProgramsOwnNavigationsHistoryStepsAndReloadsStartThere) {
  struct Case {
    const char* why;
    const char* expected;  // the program's own navigation; null: none
    const char* address;
    NavigationKind kind;
    bool redirected;
    bool may;
  };
  const Case cases[] = {
      {"the program's own", kStart, kStart, NavigationKind::kNewDocument, false, true},
      {"the same address, as the runtime writes it", "quillora://app/./start.html", kStart,
       NavigationKind::kNewDocument, false, true},
      {"a page's", nullptr, kStart, NavigationKind::kNewDocument, false, false},
      {"a page's, to another of the pages", "quillora://app/offline.html", kStart,
       NavigationKind::kNewDocument, false, false},
      {"a redirect", kStart, kStart, NavigationKind::kNewDocument, true, false},
      {"a redirect of a history step", nullptr, kStart, NavigationKind::kBackOrForward, true,
       false},
      {"a history step", nullptr, kStart, NavigationKind::kBackOrForward, false, true},
      {"a reload", nullptr, kStart, NavigationKind::kReload, false, true},
      {"another origin", nullptr, "https://svc.example/", NavigationKind::kNewDocument, true, true},
      {"another host of the scheme", nullptr, "quillora://other/", NavigationKind::kNewDocument,
       false, true},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh OwnOrigin, so an announcement made for one row cannot carry
    // over into the next.
    OwnOrigin own("quillora://app");
    if (c.expected) own.program_navigates(c.expected);
    // A new document in the origin needs a matching announcement and no redirect. History steps
    // and reloads need no announcement, and addresses outside the origin pass either way.
    EXPECT_EQ(own.may_start(c.address, c.kind, c.redirected), c.may) << c.why;
  }
  OwnOrigin own("quillora://app");
  own.program_navigates(kStart);
  EXPECT_TRUE(own.may_start(kStart, NavigationKind::kNewDocument, false));
  // The first may_start used up the announcement, so the identical second navigation is judged
  // like one a page began.
  EXPECT_FALSE(own.may_start(kStart, NavigationKind::kNewDocument, false)) << "used once";
  OwnOrigin none("");
  // This instance does not hold even the start page, so may_start lets that address through
  // unannounced, like any other outside the origin.
  EXPECT_FALSE(none.holds(kStart));
  EXPECT_TRUE(none.may_start(kStart, NavigationKind::kNewDocument, false));
}

TEST(OwnOrigin, ItsPagesAreServedWhileOneOfThemIsAtTheTopOrOnItsWay) {
  OwnOrigin own("quillora://app");
  EXPECT_FALSE(own.top_document_is_own());
  own.proceeds(1, kStart);
  EXPECT_TRUE(own.top_document_is_own());
  own.completed(1);  // it failed before committing
  EXPECT_FALSE(own.top_document_is_own());
  own.proceeds(2, kStart);
  // Navigation 3 is now the one on its way, which ends the claim of 2 although no completion of 2
  // was reported.
  own.proceeds(3, "https://svc.example/");  // replaced before it committed
  EXPECT_FALSE(own.top_document_is_own());
  own.proceeds(4, kStart);
  own.committed(4, kStart, false);
  // Completing after a commit changes nothing: 4 is already the top document, whereas 1 completed
  // with nothing committed and lost its claim.
  own.completed(4);
  EXPECT_TRUE(own.top_document_is_own());
  // The address is still the start page's, but the last argument marks an error page, so the
  // address alone does not make the document the program's own.
  own.committed(5, kStart, true);  // the runtime's own error page
  EXPECT_FALSE(own.top_document_is_own());
}

}  // namespace
}  // namespace quillora::shell::windows
