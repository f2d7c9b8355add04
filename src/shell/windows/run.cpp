/*
 * Carries one run of the program from COM set-up to its exit code. It first claims the single
 * instance, then locks the profile folder, and only then builds the shell and starts the web host.
 * The host's callback creates the delegate and sets it up, while failures on the way are stored in
 * `Running` and end the message loop. The stored failure is shown after the loop has returned.
 */
#include "shell/windows/run.h"

#include <objbase.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "shell/windows/desktop_integration.h"
#include "shell/windows/known_folders.h"
#include "shell/windows/profile_lock.h"
#include "shell/windows/single_instance.h"
#include "shell/windows/start_failure.h"
#include "shell/windows/system_events.h"
#include "shell/windows/top_window.h"
#include "shell/windows/ui_thread.h"
#include "shell/windows/web_host.h"
#include "shell/windows/webview2_loader.h"
#include "shell/windows/wide_text.h"
#include "shell/windows/win32_shell.h"

namespace quillora::shell::windows {
namespace {

// COM for this thread, single-threaded: the web view requires it.
class ComApartment {
 public:
  ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    // S_FALSE, COM already initialized on this thread, is a success too and needs its own
    // CoUninitialize; a failed call must not be balanced.
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

std::string hex(long hresult) {
  // The text takes 11 characters with its terminator: E_NOINTERFACE becomes 0x80004002.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hresult));
  return text;
}

// What one run owns, taken down in reverse order once the loop returns: the
// delegate first (its poll thread stops), then the web host and the shell.
struct Running {
  std::unique_ptr<Win32Shell> shell;
  std::unique_ptr<SystemEvents> system_events;
  std::unique_ptr<AppDelegate> delegate;
  std::optional<StartFailure> failure;
  std::unique_ptr<DesktopIntegration> desktop;
  // Clicks on toasts that came before the delegate was set up (the system
  // starts the program for a click), handed to it once it is.
  bool delegate_ready = false;
  std::vector<std::pair<NotificationAction, std::string>> early_clicks;

  // Member order alone would destroy `desktop` before the delegate. Here the event source goes
  // first, as its callback calls the delegate, and the shell's plain pointer to `desktop` is
  // cleared before that object is freed.
  ~Running() {
    system_events.reset();
    delegate.reset();
    if (shell) shell->set_desktop(nullptr);
    desktop.reset();
    if (shell) shell->drop_host();
    shell.reset();
  }
};

int fail(const StartFailure& failure) {
  show_start_failure(failure);
  return 1;
}

}  // namespace

int run(const RunOptions& options, const std::wstring& command_line) {
  ComApartment com;
  if (FAILED(com.result())) {
    return fail({StartFailure::Kind::kOther, "COM " + hex(com.result())});
  }
  UiThread ui;
  // Declared after `com` and `ui`, so it is destroyed before them: the shell refers to `ui`, and
  // web view objects must be released while COM is still up.
  Running r;
  std::wstring app_id = wide(options.app_id);

  // A later start hands its command line over to the running copy and ends.
  std::unique_ptr<SingleInstance> instance;
  auto claimed = SingleInstance::claim(
      app_id, command_line,
      [&r](const std::wstring&) {
        // A hand-over that comes before the delegate exists is answered by doing nothing.
        if (r.delegate) r.delegate->second_instance();
      },
      instance);
  if (claimed == SingleInstance::Outcome::kHandedOver) return 0;
  if (claimed == SingleInstance::Outcome::kNoAnswer) {
    return fail({StartFailure::Kind::kNoAnswer, {}});
  }

  auto profile = profile_folder(app_id);
  if (!profile) return fail({StartFailure::Kind::kFolder, options.app_id});
  std::error_code error;
  // A folder that already exists is no error; it must be there before the lock file can be opened
  // in it.
  std::filesystem::create_directories(*profile, error);
  if (error) return fail({StartFailure::Kind::kFolder, utf8(profile->wstring())});
  ProfileLock::Failure lock_failure;
  auto lock = ProfileLock::take(*profile, lock_failure);
  if (!lock) {
    return fail({lock_failure == ProfileLock::Failure::kHeld ? StartFailure::Kind::kProfileHeld
                                                             : StartFailure::Kind::kFolder,
                 utf8(profile->wstring())});
  }

  r.shell = std::make_unique<Win32Shell>(ui);
  r.desktop = std::make_unique<DesktopIntegration>(
      app_id, [&ui](std::function<void()> task) { return ui.post(std::move(task)); },
      [&r](NotificationAction action, const std::string& target) {
        // The flag is tested and not the pointer, because the delegate already exists while its
        // setup is still running.
        if (r.delegate_ready) {
          r.delegate->notification_action(action, target);
        } else {
          r.early_clicks.emplace_back(action, target);
        }
      });
  r.shell->set_desktop(r.desktop.get());
  TopWindow::set_last_closed([&ui] { ui.quit(0); });

  WebHostSettings settings;
  settings.loader_dll = executable_folder() / L"WebView2Loader.dll";
  settings.user_data_folder = *profile;
  settings.options = &options;
  // The callback captures locals by reference, which stay valid because this function does not
  // return before the loop ends.
  start_web_host(settings, [&](std::unique_ptr<WebHost> host, const WebStartError* start_error) {
    if (start_error) {
      r.failure = StartFailure{start_error->kind == WebStartError::Kind::kNoRuntime
                                   ? StartFailure::Kind::kNoRuntime
                                   : StartFailure::Kind::kEnvironment,
                               hex(start_error->hresult) +
                                   (start_error->detail.empty() ? "" : ", " + start_error->detail)};
      ui.quit(1);
      return;
    }
    // Kept because `host` is empty once moved into the shell, and the delegate, made from that
    // shell, can only be attached afterwards.
    WebHost* web = host.get();
    r.shell->set_host(std::move(host));
    r.desktop->register_for_current_user();
    r.delegate = options.make_delegate(*r.shell);
    web->set_delegate(r.delegate.get());
    if (!r.delegate) {
      r.failure = StartFailure{StartFailure::Kind::kOther, "la aplicación no se pudo crear"};
      ui.quit(1);
      return;
    }
    r.system_events = std::make_unique<SystemEvents>([&r](SystemEvent event) {
      if (r.delegate) r.delegate->system_event(event);
    });
    auto ready = r.delegate->setup();
    if (!ready) {
      // The delegate's own message becomes the detail of the failure, and the loop is asked to
      // end.
      r.failure = StartFailure{StartFailure::Kind::kOther, ready.error().message};
      ui.quit(1);
      return;
    }
    r.delegate_ready = true;
    // The list is emptied before it is walked, so the loop runs over a separate copy; a click that
    // comes meanwhile goes straight to the delegate, as the flag is already set.
    for (const auto& [action, target] : std::exchange(r.early_clicks, {}))
      r.delegate->notification_action(action, target);
  });
  int code = ui.run();
  // The hook refers to the local `ui`, and windows closed during teardown must not ask a finished
  // loop to quit.
  TopWindow::set_last_closed(nullptr);
  // A stored failure decides the exit code, which is then 1 whatever the loop returned.
  if (r.failure) {
    // The windows (if any) go first; the dialog stands alone.
    r.shell->drop_host();
    r.delegate.reset();
    return fail(*r.failure);
  }
  return code;
}

}  // namespace quillora::shell::windows
