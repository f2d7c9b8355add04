/*
 * Runs a thread's message loop around one window and feeds it two kinds of work. Tasks from other
 * threads wait in a queue under mutex_ until a posted message wakes the loop; delayed tasks sit in
 * a map touched without the lock, each keyed by its timer's identifier. Both come back through
 * on_message. Once run() has left its loop the queue is closed and post() refuses.
 */
#include "shell/windows/ui_thread.h"

namespace quillora::shell::windows {
namespace {
constexpr UINT kRunPosted = WM_APP + 1;
}

UiThread::UiThread() {
  window_ = std::make_unique<MessageWindow>(
      L"Quillora.UiThread", [this](UINT message, WPARAM wparam, LPARAM, LRESULT& result) {
        return on_message(message, wparam, result);
      });
}

UiThread::~UiThread() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posted_.clear();
  }
  for (auto& [id, task] : timers_) KillTimer(window_->hwnd(), id);
  timers_.clear();
  window_.reset();
}

bool UiThread::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_ || !window_->hwnd()) return false;
  // Only a push onto an empty queue sends a message: three posts before a drain cost one wake-up.
  bool wake = posted_.empty();
  posted_.push_back(std::move(task));
  // One message drains the whole queue; a full message queue is reported.
  if (wake && !PostMessageW(window_->hwnd(), kRunPosted, 0, 0)) {
    posted_.pop_back();
    return false;
  }
  return true;
}

bool UiThread::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
  if (!window_->hwnd()) return false;
  UINT_PTR id = next_timer_++;
  // Clamped before the cast, so a zero or negative delay becomes USER_TIMER_MINIMUM.
  auto ms = delay.count() < USER_TIMER_MINIMUM   ? USER_TIMER_MINIMUM
            : delay.count() > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM
                                                 : static_cast<UINT>(delay.count());
  if (!SetTimer(window_->hwnd(), id, static_cast<UINT>(ms), nullptr)) return false;
  timers_.emplace(id, std::move(task));
  return true;
}

bool UiThread::on_message(UINT message, WPARAM wparam, LRESULT& result) {
  if (message == kRunPosted) {
    run_posted();
    result = 0;
    return true;
  }
  if (message == WM_TIMER) {
    // A window timer repeats until killed; this makes it fire once.
    KillTimer(window_->hwnd(), wparam);
    auto found = timers_.find(wparam);
    if (found != timers_.end()) {
      auto task = std::move(found->second);
      // Out of the map before it runs, as the task may call post_after().
      timers_.erase(found);
      task();
    }
    result = 0;
    return true;
  }
  return false;
}

void UiThread::run_posted() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(posted_);
  }
  // Run without the lock, so a task may post; its new task waits for the next message.
  for (auto& task : tasks) task();
}

int UiThread::run() {
  MSG msg;
  BOOL got;
  while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Tasks still queued are dropped now, not when this object goes: what they
  // hold is released while the program takes itself down, not after it.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(posted_);
  }
  dropped.clear();
  // GetMessageW gives 0 for WM_QUIT, which carries quit's code, and -1 for an error, answered as
  // 1.
  return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

void UiThread::quit(int code) { PostQuitMessage(code); }

}  // namespace quillora::shell::windows
