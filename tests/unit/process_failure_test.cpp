// What the Windows back end does when one of the web runtime's processes fails.
#include "shell/windows/process_failure.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::shell::windows {
namespace {

using K = ProcessFailedKind;
using S = ProcessFailureStep;

TEST(ProcessFailures, TheRulesAnswerForTheirPageAndAreAskedOnceAHang) {
  using A = RecoveryAnswer;
  using E = ProcessEnd;
  struct Report {
    K kind;
    bool restored_before = false;
    bool answered_before = false;  // the page loaded content in between
  };
  struct Case {
    const char* why;
    A answer;
    std::vector<Report> reports;
    std::vector<S> steps;
    std::vector<E> asked;
    int limit_seconds = 5;
  };
  const std::vector<Case> cases = {
      {"a dead page comes back",
       A::kReload,
       {{K::kRenderProcessExited}},
       {S::kReloadView},
       {E::kCrashed}},
      {"past the rules' limit the user decides",
       A::kNotice,
       {{K::kRenderProcessExited}},
       {S::kOfferReload},
       {E::kCrashed}},
      {"the rules leave the page as it is",
       A::kNothing,
       {{K::kRenderProcessExited}},
       {S::kNothing},
       {E::kCrashed}},
      {"a hang reported again and again ends the page once",
       A::kReload,
       {{K::kRenderProcessUnresponsive},
        {K::kRenderProcessUnresponsive},
        {K::kRenderProcessUnresponsive}},
       {S::kRecreateView, S::kNothing, S::kNothing},
       {E::kUnresponsive}},
      {"a hang after the view was made again is a new one",
       A::kNotice,
       {{K::kRenderProcessUnresponsive}, {K::kRenderProcessUnresponsive, true}},
       {S::kOfferNewView, S::kOfferNewView},
       {E::kUnresponsive, E::kUnresponsive}},
      {"a hang left to the user is asked about again once the page has answered",
       A::kNothing,
       {{K::kRenderProcessUnresponsive},
        {K::kRenderProcessUnresponsive},
        {K::kRenderProcessUnresponsive, false, true}},
       {S::kNothing, S::kNothing, S::kNothing},
       {E::kUnresponsive, E::kUnresponsive}},
      {"a page without a limit is never ended",
       A::kReload,
       {{K::kRenderProcessUnresponsive}, {K::kRenderProcessUnresponsive}},
       {S::kNothing, S::kNothing},
       {},
       0},
      {"the browser process: every view is dead",
       A::kReload,
       {{K::kBrowserProcessExited}},
       {S::kRecreateEnvironment},
       {}},
      {"a frame's, the GPU's or a helper's process: the page lives on",
       A::kReload,
       {{K::kFrameRenderProcessExited},
        {K::kGpuProcessExited},
        {K::kUtilityProcessExited},
        {static_cast<K>(42)}},
       {S::kNothing, S::kNothing, S::kNothing, S::kNothing},
       {}},
  };
  for (const auto& c : cases) {
    ProcessFailures failures;
    std::vector<E> asked;
    PageHooks hooks;
    hooks.unresponsive_limit = std::chrono::seconds(c.limit_seconds);
    hooks.process_ended = [&](E why) {
      asked.push_back(why);
      return c.answer;
    };
    std::vector<S> steps;
    for (const auto& r : c.reports) {
      if (r.restored_before) failures.view_restored();
      if (r.answered_before) failures.page_answered();
      steps.push_back(failures.failed(r.kind, hooks));
    }
    EXPECT_EQ(steps, c.steps) << c.why;
    EXPECT_EQ(asked, c.asked) << c.why;
  }
  ProcessFailures unset;
  EXPECT_EQ(unset.failed(K::kRenderProcessExited, PageHooks{}), S::kOfferReload)
      << "unset: the notice";
}

}  // namespace
}  // namespace quillora::shell::windows
