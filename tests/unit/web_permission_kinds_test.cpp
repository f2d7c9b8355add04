// The Windows web view's permission requests: the rules' kind, and always
// an explicit answer.
#include <gtest/gtest.h>

#include <vector>

#include "shell/windows/permission_kinds.h"

namespace quillora::shell::windows {
namespace {

// Microphone and camera share one kind in the rules, and a kind without a counterpart is asked
// about as kOther, so the rules still decide it. The value 99 shows that a number outside the
// named kinds takes that path too.
TEST(WebPermissionKinds, AskTheRulesAboutTheirOwnKindAndAnswerAllowOrDeny) {
  using K = WebPermissionKind;
  struct Case {
    K kind;
    PagePermission asked;
  };
  const std::vector<Case> cases = {
      {K::kMicrophone, PagePermission::kCameraOrMicrophone},
      {K::kCamera, PagePermission::kCameraOrMicrophone},
      {K::kGeolocation, PagePermission::kGeolocation},
      {K::kNotifications, PagePermission::kNotifications},
      {K::kClipboardRead, PagePermission::kClipboardRead},
      {K::kMultipleAutomaticDownloads, PagePermission::kOther},
      {K::kFileReadWrite, PagePermission::kOther},
      {K::kWindowManagement, PagePermission::kOther},
      {K::kUnknown, PagePermission::kOther},
      {static_cast<K>(99), PagePermission::kOther},  // a kind of a newer runtime
  };
  for (const auto& c : cases) {
    // Both callbacks write to this list, so it records what the rules were asked as well as how
    // often.
    std::vector<PagePermission> asked;
    const auto grant = [&](PagePermission p) {
      asked.push_back(p);
      return true;
    };
    const auto refuse = [&](PagePermission p) {
      asked.push_back(p);
      return false;
    };
    EXPECT_EQ(answer_permission(grant, c.kind), WebPermissionState::kAllow);
    EXPECT_EQ(answer_permission(refuse, c.kind), WebPermissionState::kDeny);
    EXPECT_EQ(answer_permission(nullptr, c.kind), WebPermissionState::kDeny) << "unset refuses";
    // Two entries for three calls: one from grant, one from refuse and none from the unset
    // callback.
    EXPECT_EQ(asked, (std::vector<PagePermission>{c.asked, c.asked}));
  }
}

}  // namespace
}  // namespace quillora::shell::windows
