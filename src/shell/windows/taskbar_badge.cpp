#include "shell/windows/taskbar_badge.h"

#include <cstdio>
#include <vector>

namespace quillora::shell::windows {
namespace {

TaskbarBadge* g_badge = nullptr;  // the UI thread's badge, for its message hook

// The program's own top-level windows on this thread that have (or will
// have) a taskbar button.
std::vector<HWND> button_windows() {
  std::vector<HWND> windows;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) -> BOOL {
        const auto ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
        if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER) &&
            !(ex_style & WS_EX_TOOLWINDOW))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace

std::wstring badge_label(std::uint32_t count) {
  if (count == 0) return {};
  if (count > 99) return L"99+";
  return std::to_wstring(count);
}

std::wstring badge_description(std::uint32_t count) {
  if (count == 0) return {};
  return std::to_wstring(count) + L" por atender";
}

HICON draw_badge_icon(std::uint32_t count, int size) {
  if (count == 0 || size <= 0) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = size;
  header.bV5Height = -size;  // top-down rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!color || !dc) {
    if (color) DeleteObject(color);
    if (dc) DeleteDC(dc);
    return nullptr;
  }
  auto* pixels = static_cast<std::uint32_t*>(bits);
  HGDIOBJ old_bitmap = SelectObject(dc, color);
  // GDI draws no alpha: everything drawn over the black ground is made
  // opaque afterwards, the ground stays transparent.
  RECT all{0, 0, size, size};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH mark = CreateSolidBrush(RGB(0xC4, 0x2B, 0x1C));
  HPEN edge = CreatePen(PS_SOLID, 1, RGB(0xC4, 0x2B, 0x1C));
  HGDIOBJ old_brush = SelectObject(dc, mark);
  HGDIOBJ old_pen = SelectObject(dc, edge);
  Ellipse(dc, 0, 0, size, size);
  const std::wstring label = badge_label(count);
  HFONT font =
      CreateFontW(-(size * (label.size() > 2   ? 5
                            : label.size() > 1 ? 6
                                               : 8)) /
                      10,
                  0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &all,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  GdiFlush();
  for (int i = 0; i < size * size; ++i)
    pixels[i] = (pixels[i] & 0x00FFFFFF) ? (pixels[i] | 0xFF000000) : 0;
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_bitmap);
  DeleteObject(font);
  DeleteObject(edge);
  DeleteObject(mark);
  DeleteDC(dc);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

TaskbarBadge::TaskbarBadge() : button_created_(RegisterWindowMessageW(L"TaskbarButtonCreated")) {
  g_badge = this;
  // The message is the window's own, handled by its procedure: hooks on
  // this thread see it without a change to any window, whether the taskbar
  // sends it or posts it.
  hook_ = SetWindowsHookExW(WH_CALLWNDPROC, watch, nullptr, GetCurrentThreadId());
  posted_hook_ = SetWindowsHookExW(WH_GETMESSAGE, watch_posted, nullptr, GetCurrentThreadId());
}

TaskbarBadge::~TaskbarBadge() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (posted_hook_) UnhookWindowsHookEx(posted_hook_);
  if (g_badge == this) g_badge = nullptr;
  for (auto& [size, icon] : icons_) DestroyIcon(icon);
}

LRESULT CALLBACK TaskbarBadge::watch(int code, WPARAM wparam, LPARAM lparam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && g_badge && message && message->message == g_badge->button_created_ &&
      g_badge->count_ > 0)
    g_badge->apply(message->hwnd);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK TaskbarBadge::watch_posted(int code, WPARAM wparam, LPARAM lparam) {
  const auto* message = reinterpret_cast<const MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && g_badge && message &&
      message->message == g_badge->button_created_ && g_badge->count_ > 0)
    g_badge->apply(message->hwnd);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

bool TaskbarBadge::set(std::uint32_t count) {
  if (!taskbar_tried_) {
    taskbar_tried_ = true;
    HRESULT hr =
        CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                         reinterpret_cast<void**>(taskbar_.GetAddressOf()));
    if (SUCCEEDED(hr)) hr = taskbar_->HrInit();
    if (FAILED(hr)) {
      std::fprintf(stderr, "quillora: the taskbar takes no overlay: 0x%08lX\n",
                   static_cast<unsigned long>(hr));
      taskbar_.Reset();
    }
  }
  if (!taskbar_) return false;
  if (count != count_) {
    for (auto& [size, icon] : icons_) DestroyIcon(icon);
    icons_.clear();
    count_ = count;
  }
  // A window whose button does not exist yet takes the count when it does.
  for (HWND window : button_windows()) apply(window);
  return true;
}

HICON TaskbarBadge::icon_for(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  const int size = GetSystemMetricsForDpi(SM_CXSMICON, dpi ? dpi : USER_DEFAULT_SCREEN_DPI);
  auto found = icons_.find(size);
  if (found != icons_.end()) return found->second;
  HICON icon = draw_badge_icon(count_, size);
  if (icon) icons_.emplace(size, icon);
  return icon;
}

bool TaskbarBadge::apply(HWND window) {
  if (!taskbar_) return false;
  if (count_ == 0) return SUCCEEDED(taskbar_->SetOverlayIcon(window, nullptr, nullptr));
  HICON icon = icon_for(window);
  if (!icon) return false;
  return SUCCEEDED(taskbar_->SetOverlayIcon(window, icon, badge_description(count_).c_str()));
}

}  // namespace quillora::shell::windows
