// What the Windows back end does when one of the web runtime's processes fails.
#include "shell/windows/process_failure.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::shell::windows {
namespace {

using K = ProcessFailedKind;
using S = ProcessFailureStep;

TEST(ProcessFailures, TheRulesAnswerForTheirPageAndAreAskedOnceAHang) {
  struct Report {
    K kind;
    bool restored_before = false;
  };
  struct Case {
    const char* why;
    bool recovers;
    std::vector<Report> reports;
    std::vector<S> steps;
    int asked;
  };
  const std::vector<Case> cases = {
      {"a dead page comes back", true, {{K::kRenderProcessExited}}, {S::kReloadView}, 1},
      {"past the rules' limit the user decides",
       false,
       {{K::kRenderProcessExited}},
       {S::kOfferReload},
       1},
      {"a hang reported again and again is answered once",
       true,
       {{K::kRenderProcessUnresponsive},
        {K::kRenderProcessUnresponsive},
        {K::kRenderProcessUnresponsive}},
       {S::kRecreateView, S::kNothing, S::kNothing},
       1},
      {"a hang after the view was made again is a new one",
       false,
       {{K::kRenderProcessUnresponsive}, {K::kRenderProcessUnresponsive, true}},
       {S::kOfferReload, S::kOfferReload},
       2},
      {"the browser process: every view is dead",
       true,
       {{K::kBrowserProcessExited}},
       {S::kRecreateEnvironment},
       0},
      {"a frame's, the GPU's or a helper's process: the page lives on",
       true,
       {{K::kFrameRenderProcessExited},
        {K::kGpuProcessExited},
        {K::kUtilityProcessExited},
        {static_cast<K>(42)}},
       {S::kNothing, S::kNothing, S::kNothing, S::kNothing},
       0},
  };
  for (const auto& c : cases) {
    ProcessFailures failures;
    int asked = 0;
    const std::function<bool()> hook = [&] {
      ++asked;
      return c.recovers;
    };
    std::vector<S> steps;
    for (const auto& r : c.reports) {
      if (r.restored_before) failures.view_restored();
      steps.push_back(failures.failed(r.kind, hook));
    }
    EXPECT_EQ(steps, c.steps) << c.why;
    EXPECT_EQ(asked, c.asked) << c.why;
  }
  ProcessFailures unset;
  EXPECT_EQ(unset.failed(K::kRenderProcessExited, nullptr), S::kOfferReload)
      << "unset: never by itself";
}

}  // namespace
}  // namespace quillora::shell::windows
