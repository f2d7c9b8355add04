#include "shell/windows/single_instance.h"

#include <thread>

namespace quillora::shell::windows {
namespace {

// Marks our hand-over among WM_COPYDATA messages.
constexpr ULONG_PTR kHandOver = 0x51554931;  // "QUI1"

std::wstring window_class(const std::wstring& app_id) { return L"Quillora.Instance." + app_id; }

}  // namespace

SingleInstance::SingleInstance(HANDLE mutex, const std::wstring& window_class,
                               std::function<void(const std::wstring&)> on_later_start)
    : mutex_(mutex), on_later_start_(std::move(on_later_start)) {
  window_ = std::make_unique<MessageWindow>(window_class, [this](UINT message, WPARAM,
                                                                 LPARAM lparam, LRESULT& result) {
    if (message != WM_COPYDATA) return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    result = FALSE;
    if (data->dwData != kHandOver || data->cbData % sizeof(wchar_t) != 0) return true;
    std::wstring line(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
    result = TRUE;
    // Answer the sender first; the rules' work happens after its send returns.
    ReplyMessage(TRUE);
    if (on_later_start_) on_later_start_(line);
    return true;
  });
}

SingleInstance::~SingleInstance() {
  window_.reset();
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

SingleInstance::Outcome SingleInstance::claim(
    const std::wstring& app_id, const std::wstring& command_line,
    std::function<void(const std::wstring&)> on_later_start,
    std::unique_ptr<SingleInstance>& instance, std::chrono::milliseconds wait) {
  std::wstring name = L"Local\\Quillora.Instance." + app_id;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  DWORD error = GetLastError();
  if (mutex && error != ERROR_ALREADY_EXISTS) {
    instance.reset(new SingleInstance(mutex, window_class(app_id), std::move(on_later_start)));
    return Outcome::kFirst;
  }
  if (mutex) CloseHandle(mutex);
  // The first copy may still be starting: its window comes soon after its mutex.
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    HWND target = FindWindowExW(HWND_MESSAGE, nullptr, window_class(app_id).c_str(), nullptr);
    if (target) {
      DWORD pid = 0;
      GetWindowThreadProcessId(target, &pid);
      if (pid) AllowSetForegroundWindow(pid);
      COPYDATASTRUCT data{};
      data.dwData = kHandOver;
      data.cbData = static_cast<DWORD>(command_line.size() * sizeof(wchar_t));
      data.lpData = const_cast<wchar_t*>(command_line.data());
      DWORD_PTR answer = FALSE;
      if (SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_ABORTIFHUNG, 5000, &answer) &&
          answer == TRUE) {
        return Outcome::kHandedOver;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kNoAnswer;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace quillora::shell::windows
