// A Windows web view's top-level navigations: which failures are told, and
// when the top document is pending.
#include "shell/windows/navigation_ledger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::shell::windows {
namespace {

// One event of a sequence, and what the ledger says after it.
struct Step {
  // The five kinds map onto three calls: kStart and kRefuse both call started() and differ in its
  // flag, kCommit and kErrorPage both call content_loading() and differ in its flag, and kComplete
  // calls completed().
  enum Kind { kStart, kRefuse, kCommit, kErrorPage, kComplete } kind;
  std::uint64_t id;
  bool pending_after;
  bool reported = false;  // kComplete: whether its failure is told
};

// Replays one sequence on a fresh ledger, so ids can repeat between sequences. pending() is
// compared after each step, but `reported` is read for kComplete alone, because completed() is the
// one call whose result is checked.
void run(const char* name, const std::vector<Step>& steps) {
  NavigationLedger ledger;
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto& s = steps[i];
    switch (s.kind) {
      case Step::kStart:
        ledger.started(s.id, true);
        break;
      case Step::kRefuse:
        ledger.started(s.id, false);
        break;
      case Step::kCommit:
        ledger.content_loading(s.id, false);
        break;
      case Step::kErrorPage:
        ledger.content_loading(s.id, true);
        break;
      case Step::kComplete:
        EXPECT_EQ(ledger.completed(s.id), s.reported) << name << ", step " << i;
        break;
    }
    EXPECT_EQ(ledger.pending(), s.pending_after) << name << ", step " << i;
  }
}

TEST(NavigationLedger, PendingFromTheStartUntilTheDocumentCommits) {
  using S = Step;
  run("a load", {{S::kStart, 1, true}, {S::kCommit, 1, false}, {S::kComplete, 1, false, true}});
  // A redirect starts again under the same id, so a second started(1, true) must not count as a
  // second navigation: one commit of id 1 settles both.
  run("a redirect stays pending",
      {{S::kStart, 1, true}, {S::kStart, 1, true}, {S::kCommit, 1, false}});
  run("refused at the start: the old document stays", {{S::kRefuse, 1, false}});
  run("refused at a redirect: the old document stays, nothing is told",
      {{S::kStart, 1, true}, {S::kRefuse, 1, false}, {S::kComplete, 1, false, false}});
  run("ended without a commit: the old document stays",
      {{S::kStart, 1, true}, {S::kComplete, 1, false, true}});
  // After an error page, completing id 1 does not clear the pending state, unlike an end with no
  // content at all in the sequence above. It lasts until navigation 2 commits.
  run("the runtime's error page is no commit of ours", {{S::kStart, 1, true},
                                                        {S::kErrorPage, 1, true},
                                                        {S::kComplete, 1, true, true},
                                                        {S::kStart, 2, true},
                                                        {S::kCommit, 2, false}});
  run("a newer navigation keeps the view pending while an older one ends",
      {{S::kStart, 1, true},
       {S::kStart, 2, true},
       {S::kComplete, 1, true, true},
       {S::kCommit, 2, false}});
  // Once 2 has started, a commit of 1 is stale; clearing on it would present the view as settled
  // while 2 is still on its way.
  run("an older commit does not settle a newer navigation",
      {{S::kStart, 1, true}, {S::kStart, 2, true}, {S::kCommit, 1, true}, {S::kCommit, 2, false}});
  run("a refused navigation leaves a pending one pending",
      {{S::kStart, 1, true}, {S::kRefuse, 2, true}, {S::kComplete, 2, true, false}});
  run("a navigation never seen starting is not told", {{S::kComplete, 7, false, false}});
}

}  // namespace
}  // namespace quillora::shell::windows
