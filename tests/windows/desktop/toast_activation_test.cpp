/*
 * Sends toast clicks through real COM and checks what reaches the handler. The helper activate
 * registers the class, creates it by its id, calls Activate for each argument and then runs the UI
 * thread's queue. Valid arguments arrive decoded and in order; anything malformed is dropped
 * without an error to the caller.
 */
#include <gtest/gtest.h>
#include <objbase.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/windows/app_registration.h"
#include "shell/windows/toast_abi.h"
#include "shell/windows/toast_activator.h"
#include "shell/windows/ui_thread.h"

namespace quillora::shell::windows {
namespace {

using Action = NotificationAction;
using toast_abi::IID_INotificationActivationCallback;
using toast_abi::INotificationActivationCallback;

class ComForTest {
 public:
  ComForTest() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComForTest() { CoUninitialize(); }
};

// The defaulted comparison lets whole lists of clicks be compared, order included.
struct Click {
  Action action;
  std::string target;
  bool operator==(const Click&) const = default;
};

// The class registered as the running program registers it, and a client
// that creates it as the system does (a local server, by class id) and calls
// Activate with the toast's arguments. Answers the clicks that reached the
// handler on the UI thread.
std::vector<Click> activate(const std::vector<const wchar_t*>& arguments) {
  // Declared first so that it is destroyed last, after the activator and the UI thread.
  ComForTest com;
  UiThread ui;
  std::vector<Click> clicks;
  const GUID clsid = *toast_activator_clsid(L"test.quillora.activation");
  auto activator = ToastActivator::register_class(
      clsid, [&ui](std::function<void()> task) { return ui.post(std::move(task)); },
      [&clicks](Action action, const std::string& target) {
        clicks.push_back({action, target});
      });
  EXPECT_TRUE(activator);
  if (!activator) return clicks;
  INotificationActivationCallback* callback = nullptr;
  const HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_INotificationActivationCallback,
                       reinterpret_cast<void**>(&callback));
  EXPECT_EQ(hr, S_OK);
  if (FAILED(hr)) return clicks;
  for (const wchar_t* argument : arguments) {
    // S_OK is expected for malformed arguments too; refusing one shows only in the missing click.
    EXPECT_EQ(callback->Activate(L"test.quillora.activation", argument, nullptr, 0), S_OK);
    // No click is handled inside the COM call.
    EXPECT_TRUE(clicks.empty());
  }
  callback->Release();
  // Posted after all the clicks, so the loop handles them before it ends.
  ui.post([&ui] { ui.quit(0); });
  ui.run();
  return clicks;
}

TEST(ToastActivation, ClicksReachTheHandlerOnTheUiThreadDecoded) {
  EXPECT_EQ(activate({L"open-conversation:42", L"show-in-folder:3", L"open-file:3", L"sign-in",
                      L"open-conversation-list", L"activate"}),
            (std::vector<Click>{{Action::kOpenConversation, "42"},
                                {Action::kShowInFolder, "3"},
                                {Action::kOpenFile, "3"},
                                {Action::kSignIn, ""},
                                {Action::kOpenConversationList, ""},
                                {Action::kActivate, ""}}));
}

// An argument must match in full: id 0, text after the id, a path in place of a number, a digit
// outside ASCII and a number beyond 64 bits are all dropped, as are null and empty arguments.
TEST(ToastActivation, ForgedArgumentsReachNothing) {
  EXPECT_EQ(activate({nullptr, L"", L"open-conversation:0", L"open-conversation:1;sign-in",
                      L"open-file:C:\\Windows\\notepad.exe", L"open-conversation:٣",
                      L"quillora://app/x", L"open-conversation:99999999999999999999"}),
            std::vector<Click>{});
}

TEST(ToastActivation, RevokedClassIsNoLongerFound) {
  ComForTest com;
  UiThread ui;
  const GUID clsid = *toast_activator_clsid(L"test.quillora.revoked");
  {
    // The registration lasts as long as this object, and the end of the block revokes it.
    auto activator = ToastActivator::register_class(
        clsid, [&ui](std::function<void()> task) { return ui.post(std::move(task)); },
        [](Action, const std::string&) {});
    ASSERT_TRUE(activator);
  }
  IUnknown* object = nullptr;
  // Not registered as a local server either: nothing can be created.
  EXPECT_NE(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  // Runs only if the creation succeeded after all, so that a failing test does not leak the
  // object.
  if (object) object->Release();
}

}  // namespace
}  // namespace quillora::shell::windows
