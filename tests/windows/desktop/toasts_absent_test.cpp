// Where the system has no toast classes (Windows before 10, and Wine), the
// shell says nothing was shown, so the rules fall back as they do when no
// notification service answers (their own tests cover that fallback).
#include <gtest/gtest.h>
#include <objbase.h>
#include <roapi.h>
#include <winstring.h>

#include "shell/windows/toast_abi.h"
#include "shell/windows/toast_notifier.h"
#include "shell/windows/ui_thread.h"
#include "shell/windows/win32_shell.h"

namespace quillora::shell::windows {
namespace {

// Checks that without toast classes both ToastNotifier and Win32Shell answer false to showing and
// to withdrawing. The shell is asked twice, first with no desktop integration and then with one
// attached. COM has to be initialised on the thread before the activation probe runs, so this
// guard is the test's first local; being destroyed last, it uninitialises after the notifier and
// the shell are gone.
class ComForTest {
 public:
  ComForTest() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComForTest() { CoUninitialize(); }
};

// Asks for the activation factory itself instead of a Windows version, so the answer also holds
// under Wine.
bool system_has_toasts() {
  HSTRING name = nullptr;
  WindowsCreateString(toast_abi::kToastNotificationManager,
                      static_cast<UINT32>(wcslen(toast_abi::kToastNotificationManager)), &name);
  IInspectable* factory = nullptr;
  const HRESULT hr = RoGetActivationFactory(name, toast_abi::IID_IToastNotificationManagerStatics,
                                            reinterpret_cast<void**>(&factory));
  WindowsDeleteString(name);
  if (factory) factory->Release();
  return SUCCEEDED(hr);
}

Notification reply_notification() {
  Notification n;
  n.tag = "conversation-12";
  n.title = "Ana";
  n.body = "Hola";
  n.action = NotificationAction::kOpenConversation;
  n.target = "12";
  return n;
}

TEST(ToastsAbsent, NothingIsShownAndTheShellSaysSo) {
  ComForTest com;
  if (system_has_toasts()) GTEST_SKIP() << "this system shows toasts";
  ToastNotifier toasts(L"test.quillora.absent");
  EXPECT_FALSE(toasts.available());
  EXPECT_FALSE(toasts.show(reply_notification()));
  EXPECT_FALSE(toasts.withdraw("conversation-12"));

  UiThread ui;
  Win32Shell shell(ui);
  EXPECT_FALSE(shell.notify(reply_notification()));
  EXPECT_FALSE(shell.withdraw_notification("conversation-12"));
  DesktopIntegration desktop(
      L"test.quillora.absent", [](std::function<void()>) { return true; },
      [](NotificationAction, const std::string&) {});
  shell.set_desktop(&desktop);
  EXPECT_FALSE(shell.notify(reply_notification()));
  EXPECT_FALSE(shell.withdraw_notification("conversation-12"));
  // desktop is declared after shell and so is destroyed first; clearing the pointer here keeps the
  // shell from outliving what it was given.
  shell.set_desktop(nullptr);
}

}  // namespace
}  // namespace quillora::shell::windows
