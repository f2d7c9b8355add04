// What the Win32 shell needs of the web-view half of the Windows back end:
// the one web environment, started once, and the windows made in it. The
// shell owns the message loop, the process's folders and its start-up
// failures; the host owns every web view.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/shell.h"
#include "shell/windows/web_environment.h"

namespace quillora::shell::windows {

class WebHost {
 public:
  virtual ~WebHost() = default;
  virtual Expected<std::shared_ptr<Window>> create_window(WindowSpec spec) = 0;
  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;
  // The application, made once the host exists; null before and when it goes.
  virtual void set_delegate(AppDelegate* delegate) = 0;
};

// Why the web environment could not be started.
struct WebStartError {
  enum class Kind {
    kNoRuntime,  // the loader or the runtime is not installed
    kOther,      // anything else; `hresult` and `detail` say what
  };
  Kind kind = Kind::kOther;
  long hresult = 0;
  std::string detail;
};

// What the host is started with. The delegate outlives the host.
struct WebHostSettings {
  std::filesystem::path loader_dll;        // WebView2Loader.dll beside the executable
  std::filesystem::path user_data_folder;  // the profile: cookies and storage survive a restart
  const RunOptions* options = nullptr;     // asset origin, trusted certificate
  AppDelegate* delegate = nullptr;         // commands, pop-ups' hooks (or set_delegate)
};

// Starts the environment; `done` is called once on the UI thread with the
// host, or with the reason it could not start.
using WebHostReady = std::function<void(std::unique_ptr<WebHost> host, const WebStartError* error)>;
void start_web_host(const WebHostSettings& settings, WebHostReady done);
// The same through `factory` instead of the installed loader (a test's
// stand-in runtime).
void start_web_host_with(EnvironmentFactory factory, const WebHostSettings& settings,
                         WebHostReady done);

}  // namespace quillora::shell::windows
