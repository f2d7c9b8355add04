/*
 * Wraps a native top-level window: creates it hidden, places it from a saved record or the default
 * size, and reports its messages through the Events callbacks. The window procedure finds the
 * object through the pointer stored in the window's user data and passes messages to on_message.
 * Changes of size, ends of drags and closing write the geometry back once placement is finished.
 * hwnd_ becomes null when the window is destroyed, and the methods then report failure or an empty
 * value. A shared count of open windows triggers the last-closed callback.
 */
#include "shell/windows/top_window.h"

#include "shell/geometry_record.h"
#include "shell/windows/dpi_geometry.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {
namespace {

// The styles used to create the window also go into every frame calculation; if the two differed,
// client sizes would come out wrong.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;
constexpr wchar_t kClass[] = L"Quillora.Window";

// The windows open now, and what happens when none is left (UI thread only).
int open_windows = 0;
std::function<void()>& last_closed() {
  // A function-local static is built on first use, so it does not depend on the order of static
  // initialisation.
  static std::function<void()> callback;
  return callback;
}

}  // namespace

void TopWindow::set_last_closed(std::function<void()> callback) {
  last_closed() = std::move(callback);
}

std::unique_ptr<TopWindow> TopWindow::create(const Spec& spec, Events events) {
  std::unique_ptr<TopWindow> window(new TopWindow(spec, std::move(events)));
  // The half-made object is destroyed on return, which frees its brush.
  if (!window->hwnd_) return nullptr;
  return window;
}

TopWindow::TopWindow(const Spec& spec, Events events) : spec_(spec), events_(std::move(events)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &TopWindow::procedure;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);  // fails harmlessly when the class exists
  // The window's own background brush: no white flash before the page draws.
  background_ = CreateSolidBrush(RGB(spec_.background.r, spec_.background.g, spec_.background.b));
  // Made at the default place first: its monitor's DPI is known only once it exists.
  hwnd_ =
      CreateWindowExW(kExStyle, kClass, spec_.title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (hwnd_) {
    ++open_windows;
    // Placement sends messages such as WM_SIZE back into on_message while placed_ is still false.
    // save_geometry refuses until then, so the default frame cannot overwrite the stored record.
    place(dpi());
  }
}

TopWindow::~TopWindow() {
  // Null here if the window was already closed; otherwise DestroyWindow sends WM_NCDESTROY, which
  // clears hwnd_ and still updates the window count.
  if (hwnd_) {
    events_ = {};  // nothing reported out of a window being taken down
    DestroyWindow(hwnd_);
  }
  // Deleted after the window, which paints its background with this brush.
  if (background_) DeleteObject(background_);
}

void TopWindow::place(UINT window_dpi) {
  std::optional<GeometryRecord> record;
  if (!spec_.geometry_file.empty()) record = load_geometry(spec_.geometry_file);
  if (record) {
    // The record's own monitor decides its scale: the frame is first put
    // there, and WM_DPICHANGED then follows if that monitor's DPI differs.
    RECT frame = frame_of(*record, kStyle, kExStyle, window_dpi);
    // A frame that fails this test is ignored, and the window gets the default size and place
    // below.
    if (reachable(frame)) {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      placement.showCmd = record->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
      placement.rcNormalPosition = frame;
      // Hidden until show(): only the restored frame and the state are set now.
      SetWindowPos(hwnd_, nullptr, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
      // The move may have landed on a monitor with another scale. A window created at 96 DPI and
      // moved to a 144-DPI monitor has its frame worked out again for 144, replacing the one set
      // for 96.
      UINT there = dpi();
      if (there != window_dpi) {
        frame = frame_of(*record, kStyle, kExStyle, there);
        SetWindowPos(hwnd_, nullptr, frame.left, frame.top, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (record->maximized) {
        placement.rcNormalPosition = frame;
        // SW_HIDE stores the restored frame without showing the window; maximize_on_show_ carries
        // the maximized state over to show().
        placement.showCmd = SW_HIDE;
        placement.flags = WPF_RESTORETOMAXIMIZED;
        SetWindowPlacement(hwnd_, &placement);
        maximize_on_show_ = true;
      }
      placed_ = true;
      return;
    }
  }
  Size inner{to_physical(spec_.inner_size.width, window_dpi),
             to_physical(spec_.inner_size.height, window_dpi)};
  Size outer = outer_for_inner(inner, kStyle, kExStyle, window_dpi);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  Point corner{};
  if (spec_.center) {
    // The point (0, 0) lies on the primary monitor by definition. Its work area leaves out the
    // taskbar.
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(primary, &info)) corner = centered_in(info.rcWork, outer);
  } else {
    // Keeps the position the system chose at creation; corner is then ignored.
    flags |= SWP_NOMOVE;
  }
  SetWindowPos(hwnd_, nullptr, corner.x, corner.y, outer.width, outer.height, flags);
  placed_ = true;
}

UINT TopWindow::dpi() const {
  UINT value = hwnd_ ? GetDpiForWindow(hwnd_) : 0;
  // Without a window, or when the query gives 0, callers get the base value, so they need no zero
  // check.
  return value ? value : kBaseDpi;
}

std::optional<Point> TopWindow::outer_position() const {
  RECT rect;
  if (!hwnd_ || !GetWindowRect(hwnd_, &rect)) return std::nullopt;
  return Point{rect.left, rect.top};
}

bool TopWindow::move_to(Point physical) {
  return hwnd_ && SetWindowPos(hwnd_, nullptr, physical.x, physical.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TopWindow::set_title(std::string_view title) {
  return hwnd_ && SetWindowTextW(hwnd_, wide(title).c_str());
}

bool TopWindow::unminimize() {
  if (!hwnd_) return false;
  // SW_RESTORE would also undo a maximized state, so it is sent only to a minimized window.
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  return true;
}

bool TopWindow::show() {
  if (!hwnd_) return false;
  if (!IsWindowVisible(hwnd_)) {
    ShowWindow(hwnd_, maximize_on_show_ ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // Used up by the first show; a window that is already visible is left as it is.
    maximize_on_show_ = false;
  }
  return true;
}

bool TopWindow::focus() {
  if (!hwnd_) return false;
  // Windows may refuse to hand over the foreground, so the result is checked as well as the return
  // value. On refusal the taskbar button flashes until the window comes to the front, and false
  // tells the caller that focus was not gained.
  if (SetForegroundWindow(hwnd_) && GetForegroundWindow() == hwnd_) return true;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = hwnd_;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
  return false;
}

std::optional<bool> TopWindow::focused() const {
  if (!hwnd_) return std::nullopt;
  // GetActiveWindow answers for the calling thread's windows only, so this has to be asked on the
  // thread that made the window.
  return GetActiveWindow() == hwnd_;
}

RECT TopWindow::client_rect() const {
  RECT rect{};
  if (hwnd_) GetClientRect(hwnd_, &rect);
  return rect;
}

bool TopWindow::save_geometry() {
  if (!hwnd_ || spec_.geometry_file.empty() || !placed_) return false;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(hwnd_, &placement)) return false;
  // The client size of the restored frame, whatever the state now.
  RECT frame = placement.rcNormalPosition;
  RECT empty{0, 0, 0, 0};
  UINT window_dpi = dpi();
  // Growing an empty rectangle yields the borders and caption alone. If it becomes (-8, -31, 8,
  // 8), a frame of 816 by 639 has a client area of 816 - 16 = 800 by 639 - 39 = 600.
  if (!AdjustWindowRectExForDpi(&empty, kStyle, FALSE, kExStyle, window_dpi)) return false;
  Size inner{(frame.right - frame.left) - (empty.right - empty.left),
             (frame.bottom - frame.top) - (empty.bottom - empty.top)};
  if (inner.width <= 0 || inner.height <= 0) return false;
  // Qualified because the member of the same name hides the free function.
  return quillora::save_geometry(spec_.geometry_file, record_of(placement, inner, window_dpi));
}

LRESULT CALLBACK TopWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // lpCreateParams is the `this` given to CreateWindowExW. Messages before this one, such as the
    // first WM_GETMINMAXINFO, and those after WM_NCDESTROY find no object and get the default
    // handling.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TopWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (!self->hwnd_) self->hwnd_ = hwnd;  // messages sent during CreateWindowExW
  return self->on_message(message, wparam, lparam);
}

LRESULT TopWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT rect;
      GetClientRect(hwnd_, &rect);
      FillRect(reinterpret_cast<HDC>(wparam), &rect, background_);
      return 1;
    }
    case WM_GETMINMAXINFO: {
      if (spec_.min_inner_size.width > 0 || spec_.min_inner_size.height > 0) {
        // Asked anew each time, since the minimum in physical pixels changes with the monitor's
        // scale.
        UINT window_dpi = dpi();
        Size outer = outer_for_inner({to_physical(spec_.min_inner_size.width, window_dpi),
                                      to_physical(spec_.min_inner_size.height, window_dpi)},
                                     kStyle, kExStyle, window_dpi);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {outer.width, outer.height};
      }
      return 0;
    }
    case WM_DPICHANGED: {
      // The system's suggested frame keeps the window's size in 96-DPI units
      // on the new monitor; taking it avoids a jump between monitors.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (events_.resized) events_.resized(client_rect());
      // A change of state (maximized, restored) is kept at once; a drag when it ends.
      if (!in_size_move_ && (wparam == SIZE_MAXIMIZED || wparam == SIZE_RESTORED)) {
        save_geometry();
      }
      return 0;
    case WM_ENTERSIZEMOVE:
      in_size_move_ = true;
      return 0;
    case WM_EXITSIZEMOVE:
      in_size_move_ = false;
      save_geometry();
      return 0;
    case WM_ACTIVATE:
      if (events_.activated) events_.activated(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_COMMAND:
      // lparam is the control's handle; it is zero for menus and accelerators, which go on to the
      // default handling.
      if (lparam && events_.command) {
        events_.command(LOWORD(wparam));
        return 0;
      }
      break;
    case WM_TIMER:
      if (events_.timer) {
        events_.timer(static_cast<UINT_PTR>(wparam));
        return 0;
      }
      break;
    case WM_CLOSE:
      // Saved while the window still exists, as its placement cannot be read afterwards.
      save_geometry();
      break;  // DefWindowProc destroys the window
    case WM_NCDESTROY: {
      HWND gone = hwnd_;
      hwnd_ = nullptr;
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      // Moved to a local because the callback may delete this object. After the call only locals,
      // parameters and file-level state are used, and no member is touched.
      auto destroyed = std::move(events_.destroyed);
      if (destroyed) destroyed();
      LRESULT result = DefWindowProcW(gone, message, wparam, lparam);
      // Counted after the destroyed callback, so a window opened in it keeps the count above zero:
      // 1 becomes 2, then 1, and the last-closed callback does not run.
      if (--open_windows == 0 && last_closed()) last_closed()();
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace quillora::shell::windows
