/*
 * Checks grant_permission for ten kinds of request, asking each once for the service's own
 * document and once for a foreign one. Fullscreen in the service's document is the single
 * combination granted.
 */
#include "app/page_permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

using shell::PagePermission;

TEST(GrantPermission, OnlyTheServicesOwnDocumentGetsTheWholeScreenAndNothingElseIsGranted) {
  struct Case {
    PagePermission asked;
    std::string what;
    bool in_service_document;
    bool in_foreign_document;
  };
  // The rows are written by hand, so a kind added to PagePermission is not tested until it gets a
  // row here, with its answer for both sorts of document.
  const std::vector<Case> cases = {
      {PagePermission::kFullscreen, "fullscreen", true, false},
      {PagePermission::kPointerLock, "pointer lock", false, false},
      {PagePermission::kNotifications, "notifications", false, false},
      {PagePermission::kGeolocation, "geolocation", false, false},
      {PagePermission::kCameraOrMicrophone, "camera or microphone", false, false},
      {PagePermission::kDeviceInfo, "device info", false, false},
      {PagePermission::kClipboardRead, "clipboard read", false, false},
      {PagePermission::kStorageAccess, "storage access", false, false},
      {PagePermission::kMediaKeys, "media keys", false, false},
      {PagePermission::kOther, "anything else", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grant_permission(c.asked, true), c.in_service_document) << c.what;
    EXPECT_EQ(grant_permission(c.asked, false), c.in_foreign_document) << c.what;
  }
}

}  // namespace
}  // namespace quillora
