// A message-only window: the target of the UI thread's queued tasks and
// timers, of a later start's hand-over and of the system's power reports.
// It receives no broadcasts, only what is sent to its handle.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace quillora::shell::windows {

class MessageWindow {
 public:
  // Answers a message: true when handled, with the result in `result`.
  using Handler = std::function<bool(UINT message, WPARAM, LPARAM, LRESULT& result)>;

  // `class_name` names the window class (one per kind of message window);
  // another process finds the window by it with FindWindowExW(HWND_MESSAGE, ...).
  MessageWindow(const std::wstring& class_name, Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);

  std::wstring class_name_;
  Handler handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace quillora::shell::windows
