// One top-level window of the program: its frame and title, its size in
// physical pixels at its monitor's DPI (following WM_DPICHANGED), its
// minimum size, focus, and its remembered geometry. The web host puts its
// view into the client area and follows `resized`.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::shell::windows {

class TopWindow {
 public:
  struct Spec {
    std::wstring title;
    Size inner_size;      // 96-DPI units, scaled to the monitor's DPI
    Size min_inner_size;  // 96-DPI units; 0: none
    Rgba background;
    bool center = false;
    // Where the geometry is remembered between runs; empty: not remembered.
    std::filesystem::path geometry_file;
  };
  struct Events {
    std::function<void(const RECT& client)> resized;  // physical pixels
    std::function<void(bool active)> activated;
    std::function<void()> destroyed;  // the window is gone; no call on it works
    // A child control's WM_COMMAND: its identifier.
    std::function<void(WORD id)> command;
    // A timer of the window ran out (SetTimer on hwnd()): its identifier.
    std::function<void(UINT_PTR id)> timer;
  };

  // Created hidden; show() shows it. Null when the system refused.
  static std::unique_ptr<TopWindow> create(const Spec& spec, Events events);
  ~TopWindow();
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;

  // Called on the UI thread when the last open window of the program is
  // gone: the program ends then, as with its last window on Linux.
  static void set_last_closed(std::function<void()> last_closed);

  HWND hwnd() const { return hwnd_; }
  bool alive() const { return hwnd_ != nullptr; }
  UINT dpi() const;
  double scale_factor() const { return static_cast<double>(dpi()) / USER_DEFAULT_SCREEN_DPI; }
  std::optional<Point> outer_position() const;
  bool move_to(Point physical);
  bool set_title(std::string_view title);
  bool unminimize();
  bool show();
  // SetForegroundWindow; when the system refuses (the program is not in the
  // foreground), the taskbar button flashes and the call answers false.
  bool focus();
  std::optional<bool> focused() const;
  RECT client_rect() const;
  // Writes the remembered geometry now (also done after each move or resize
  // and when the window closes); false when it could not be written.
  bool save_geometry();

 private:
  TopWindow(const Spec& spec, Events events);
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void place(UINT dpi);

  Spec spec_;
  Events events_;
  HWND hwnd_ = nullptr;
  HBRUSH background_ = nullptr;
  bool in_size_move_ = false;
  bool placed_ = false;
  bool maximize_on_show_ = false;
};

}  // namespace quillora::shell::windows
