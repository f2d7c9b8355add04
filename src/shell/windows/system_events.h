// What the system tells that may bring an unreachable service back: the
// machine woke from sleep (RegisterSuspendResumeNotification on a
// message-only window, which receives no broadcasts) or the network returned
// (INetworkListManager's connectivity events). Each is reported on the UI
// thread. COM must be initialised (single-threaded) on this thread.
#pragma once

#include <ocidl.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "shell/app.h"
#include "shell/windows/message_window.h"

namespace quillora::shell::windows {

class SystemEvents {
 public:
  explicit SystemEvents(std::function<void(SystemEvent)> report);
  ~SystemEvents();
  SystemEvents(const SystemEvents&) = delete;
  SystemEvents& operator=(const SystemEvents&) = delete;

  // Whether each source is being listened to (the network's may be missing,
  // as under Wine).
  bool hears_wake() const { return power_ != nullptr; }
  bool hears_network() const { return cookie_ != 0; }

 private:
  class NetworkSink;

  std::function<void(SystemEvent)> report_;
  std::unique_ptr<MessageWindow> window_;
  HPOWERNOTIFY power_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  NetworkSink* sink_ = nullptr;
  DWORD cookie_ = 0;
};

// Whether a connectivity report means the network can reach the service
// again (some internet connectivity, over either IP version).
bool reaches_internet(int connectivity);

}  // namespace quillora::shell::windows
