// A window's own bars above its view: the strip that says whose page it
// shows, the notice (a line of text, at most one action button, and a close
// button) and the strip (a line of text and one button; the page strip is
// made the same way). They are Win32 child controls of the top-level window, so no
// page can read, cover or imitate them; the view gets the client area below.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::shell::windows {

class WindowBars {
 public:
  struct Action {
    std::wstring label;
    std::function<void()> pressed;  // on the UI thread
  };

  // Control identifiers of the bars' buttons, as WM_COMMAND carries them.
  static constexpr WORD kNoticeAction = 0x5101;
  static constexpr WORD kNoticeClose = 0x5102;
  static constexpr WORD kStripAction = 0x5103;
  static constexpr WORD kPageStripAction = 0x5104;

  explicit WindowBars(HWND parent) : parent_(parent) {}
  ~WindowBars();
  WindowBars(const WindowBars&) = delete;
  WindowBars& operator=(const WindowBars&) = delete;

  // Shows the notice, replacing the one shown; false when the controls
  // could not be made.
  bool show_notice(std::wstring_view text, std::optional<Action> action = std::nullopt);
  void hide_notice();
  // Shows the strip, replacing the one shown.
  bool show_strip(std::wstring_view text, Action action);
  void hide_strip();
  // Shows the page strip, replacing the one shown; above the others.
  bool show_page_strip(std::wstring_view text, Action action);
  void hide_page_strip();

  // Places the shown bars at the top of `client` (physical pixels at `dpi`)
  // and answers the part left for the view.
  RECT layout(const RECT& client, UINT dpi);
  // A button of the bars was pressed (WM_COMMAND's identifier): true when it
  // was one of them; the caller lays the window out again.
  bool command(WORD id);

 private:
  struct Row {
    HWND text = nullptr;
    HWND action = nullptr;
    HWND close = nullptr;
    bool shown = false;
    std::optional<Action> pressed;
  };
  bool make(Row& row, WORD action_id, WORD close_id);
  bool show_row(Row& row, WORD action_id, std::wstring_view text, Action action);
  static void press(Row& row);
  void hide(Row& row);
  static void destroy(Row& row);

  HWND parent_;
  Row page_;
  Row notice_;
  Row strip_;
};

}  // namespace quillora::shell::windows
