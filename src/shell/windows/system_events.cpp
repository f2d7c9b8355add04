#include "shell/windows/system_events.h"

#include <netlistmgr.h>
#include <ocidl.h>

#include "shell/windows/com_object.h"

namespace quillora::shell::windows {

bool reaches_internet(int connectivity) {
  return (connectivity & (NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET)) != 0;
}

// A COM object is deleted by its own Release, never through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The connectivity sink: called on this (single-threaded) apartment's thread.
class SystemEvents::NetworkSink final : public ComObject<INetworkListManagerEvents> {
 public:
  explicit NetworkSink(std::function<void(SystemEvent)>* report)
      : ComObject({{IID_INetworkListManagerEvents}}, 1), report_(report) {}
  void detach() { report_ = nullptr; }
  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    // Reported when it comes back, not when it goes.
    if (report_ && *report_ && reaches_internet(connectivity)) {
      (*report_)(SystemEvent::kNetworkChanged);
    }
    return S_OK;
  }

 private:
  ~NetworkSink() override = default;  // only Release deletes
  std::function<void(SystemEvent)>* report_;
};
#pragma GCC diagnostic pop

SystemEvents::SystemEvents(std::function<void(SystemEvent)> report) : report_(std::move(report)) {
  window_ = std::make_unique<MessageWindow>(
      L"Quillora.SystemEvents", [this](UINT message, WPARAM wparam, LPARAM, LRESULT& result) {
        if (message != WM_POWERBROADCAST) return false;
        // Every wake is reported as automatic; a wake by the user adds a second report.
        if (wparam == PBT_APMRESUMEAUTOMATIC && report_) report_(SystemEvent::kWoke);
        result = TRUE;
        return true;
      });
  if (window_->hwnd()) {
    power_ = RegisterSuspendResumeNotification(window_->hwnd(), DEVICE_NOTIFY_WINDOW_HANDLE);
  }

  INetworkListManager* manager = nullptr;
  if (FAILED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                              IID_INetworkListManager, reinterpret_cast<void**>(&manager)))) {
    return;
  }
  IConnectionPointContainer* container = nullptr;
  if (SUCCEEDED(manager->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(&container)))) {
    if (SUCCEEDED(container->FindConnectionPoint(IID_INetworkListManagerEvents, &point_))) {
      sink_ = new NetworkSink(&report_);
      if (FAILED(point_->Advise(sink_, &cookie_))) cookie_ = 0;
    }
    container->Release();
  }
  manager->Release();
}

SystemEvents::~SystemEvents() {
  if (point_) {
    if (cookie_) point_->Unadvise(cookie_);
    point_->Release();
  }
  if (sink_) {
    sink_->detach();
    sink_->Release();
  }
  if (power_) UnregisterSuspendResumeNotification(power_);
}

}  // namespace quillora::shell::windows
