// The UI thread's message loop: tasks posted from any thread, tasks run after
// a delay (timers of a message-only window), and the end of the loop.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "shell/windows/message_window.h"

namespace quillora::shell::windows {

class UiThread {
 public:
  UiThread();  // on the thread that will run the loop
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  // From any thread; false once the loop is gone.
  bool post(std::function<void()> task);
  // From the UI thread: runs `task` once `delay` has passed, never inside
  // this call; false when no timer can be made.
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task);
  // Runs the loop until quit(); answers quit's code.
  int run();
  // Ends run() once the messages already queued are handled.
  void quit(int code);

 private:
  bool on_message(UINT message, WPARAM wparam, LRESULT& result);
  void run_posted();

  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;  // under mutex_
  bool closed_ = false;                       // under mutex_
  std::map<UINT_PTR, std::function<void()>> timers_;
  UINT_PTR next_timer_ = 1;
  std::unique_ptr<MessageWindow> window_;
};

}  // namespace quillora::shell::windows
