/*
 * Gives a message-only window's traffic to a std::function handler, and to DefWindowProcW whatever
 * the handler leaves unanswered. The object's address travels through CreateWindowExW into the
 * window's user data, where the static procedure finds it.
 */
#include "shell/windows/message_window.h"

namespace quillora::shell::windows {

MessageWindow::MessageWindow(const std::wstring& class_name, Handler handler)
    : class_name_(class_name), handler_(std::move(handler)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MessageWindow::procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name_.c_str();
  RegisterClassExW(&wc);  // fails harmlessly when the class exists
  hwnd_ = CreateWindowExW(0, class_name_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          wc.hInstance, this);
}

MessageWindow::~MessageWindow() {
  if (hwnd_) {
    // DestroyWindow sends further messages before it returns; with the pointer cleared they take
    // the default path and no longer reach the handler.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK MessageWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // From this message on the handler is called, still inside CreateWindowExW, so hwnd() is null
  // during creation messages.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  LRESULT result = 0;
  if (self && self->handler_ && self->handler_(message, wparam, lparam, result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace quillora::shell::windows
