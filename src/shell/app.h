// How a back end runs the application: the identity it is keyed on, the
// local asset origin it serves, and the handlers through which the rules
// receive setup, second starts, window events, page commands and pop-ups'
// hooks (their downloads included).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::shell {

// One response of the local asset origin.
struct AssetResponse {
  std::string body;  // decompressed bytes
  std::string content_type;
  std::optional<std::string> content_security_policy;  // header, HTML only
};

// What the system reports that may bring an unreachable service back.
enum class SystemEvent {
  kNetworkChanged,  // the network changed and is available
  kWoke,            // the machine woke from sleep
};

// The application's side of the seam, created once the shell exists.
class AppDelegate {
 public:
  virtual ~AppDelegate() = default;
  // Once, on the UI thread, when the event loop is ready and no window exists.
  // An error is fatal: the application stops.
  virtual Expected<void> setup() = 0;
  // A later start of the program handed over to this instance.
  virtual void second_instance() = 0;
  // Every event of every window (application-wide listener).
  virtual void window_event(Window& window, WindowEvent event) = 0;
  // Every command sent through the bridge from a window's top-level page.
  virtual void command(const CommandCall& call, Reply reply) = 0;
  // A click on one of the application's native notifications or its buttons,
  // with the target text the notification carried.
  virtual void notification_action(NotificationAction action, std::string_view target) = 0;
  // The system reported `event` (UI thread).
  virtual void system_event(SystemEvent event) { (void)event; }
  // The hooks of one new pop-up. Asked once per pop-up, so that what they
  // keep is that pop-up's alone.
  virtual PageHooks popup_hooks() = 0;
};

struct RunOptions {
  std::string app_id;            // single-instance key and notification identity
  std::string asset_scheme;      // scheme of the local asset origin, e.g. "quillora"
  std::string asset_host;        // host of the local asset origin, e.g. "app"
  std::string service_host;      // host for which trusted_cert_pem is accepted
  std::string trusted_cert_pem;  // empty: only the system's store is trusted
  std::function<AssetResponse(std::string_view path)> serve_asset;
  std::function<std::unique_ptr<AppDelegate>(Shell&)> make_delegate;
};

}  // namespace quillora::shell
