// One running copy per user session and application identifier. The first
// start holds a named mutex (Local\: this session only) and a message-only
// window named after the identifier; a later start finds that window, lets
// the running copy take the foreground (AllowSetForegroundWindow) and sends
// it its command line with WM_COPYDATA, then ends.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "shell/windows/message_window.h"

namespace quillora::shell::windows {

class SingleInstance {
 public:
  enum class Outcome {
    kFirst,       // this process is the running copy
    kHandedOver,  // another copy runs and has this start's command line
    kNoAnswer,    // another copy holds the mutex but did not take the hand-over
  };

  // Claims the instance of `app_id`. As the first copy, `on_later_start`
  // receives every later start's command line on the UI thread, for as long
  // as the returned object lives. `wait` bounds how long a later start waits
  // for a first copy that is still starting.
  static Outcome claim(const std::wstring& app_id, const std::wstring& command_line,
                       std::function<void(const std::wstring&)> on_later_start,
                       std::unique_ptr<SingleInstance>& instance,
                       std::chrono::milliseconds wait = std::chrono::seconds(10));

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(HANDLE mutex, const std::wstring& window_class,
                 std::function<void(const std::wstring&)> on_later_start);

  HANDLE mutex_;
  std::function<void(const std::wstring&)> on_later_start_;
  std::unique_ptr<MessageWindow> window_;
};

}  // namespace quillora::shell::windows
