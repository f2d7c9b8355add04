/*
 * Makes, fills, places and hides up to three rows of child controls at the top of a window. A
 * row's controls are made when it is first shown and kept while it is hidden. Showing a row only
 * sets its texts and state; layout is what makes it visible, so the caller must lay the window out
 * after each show, and after a hide to give the space back to the view.
 */
#include "shell/windows/window_bars.h"

#include <algorithm>
#include <utility>

namespace quillora::shell::windows {
namespace {

// Sizes in 96-DPI units, scaled to the window's DPI.
constexpr int kRowHeight = 32;
constexpr int kMargin = 6;
constexpr int kActionWidth = 140;
constexpr int kCloseWidth = 28;

// The control starts with no size and without WS_VISIBLE, so nothing appears before layout has
// placed it.
HWND child(HWND parent, const wchar_t* kind, DWORD style, WORD id) {
  HWND control = CreateWindowExW(0, kind, L"", WS_CHILD | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (control) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  }
  return control;
}

void show(HWND control, bool visible) {
  if (control) ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

WindowBars::~WindowBars() {
  destroy(page_);
  destroy(notice_);
  destroy(strip_);
}

void WindowBars::destroy(Row& row) {
  // The controls die with their window when it went first.
  for (HWND control : {row.text, row.action, row.close}) {
    if (control && IsWindow(control)) DestroyWindow(control);
  }
  // Clears the shown flag and the action along with the handles, so that make can start afresh.
  row = {};
}

bool WindowBars::make(Row& row, WORD action_id, WORD close_id) {
  // The text control stands for the whole row: a partly made row is destroyed below, so a row has
  // all its controls or none.
  if (row.text) return true;
  if (!parent_ || !IsWindow(parent_)) return false;
  row.text = child(parent_, L"STATIC", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  row.action = child(parent_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, action_id);
  if (close_id) row.close = child(parent_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, close_id);
  if (!row.text || !row.action || (close_id && !row.close)) {
    destroy(row);
    return false;
  }
  if (row.close) SetWindowTextW(row.close, L"\u00D7");
  return true;
}

bool WindowBars::show_notice(std::wstring_view text, std::optional<Action> action) {
  if (!make(notice_, kNoticeAction, kNoticeClose)) return false;
  SetWindowTextW(notice_.text, std::wstring(text).c_str());
  // The action button exists even when the notice has no action; layout then keeps it hidden
  // because `pressed` is empty.
  SetWindowTextW(notice_.action, action ? action->label.c_str() : L"");
  notice_.pressed = std::move(action);
  notice_.shown = true;
  return true;
}

bool WindowBars::show_row(Row& row, WORD action_id, std::wstring_view text, Action action) {
  if (!make(row, action_id, 0)) return false;
  SetWindowTextW(row.text, std::wstring(text).c_str());
  SetWindowTextW(row.action, action.label.c_str());
  row.pressed = std::move(action);
  row.shown = true;
  return true;
}

bool WindowBars::show_strip(std::wstring_view text, Action action) {
  return show_row(strip_, kStripAction, text, std::move(action));
}

bool WindowBars::show_page_strip(std::wstring_view text, Action action) {
  return show_row(page_, kPageStripAction, text, std::move(action));
}

void WindowBars::hide(Row& row) {
  row.shown = false;
  row.pressed.reset();
  show(row.text, false);
  show(row.action, false);
  show(row.close, false);
}

void WindowBars::hide_notice() { hide(notice_); }
void WindowBars::hide_strip() { hide(strip_); }
void WindowBars::hide_page_strip() { hide(page_); }

RECT WindowBars::layout(const RECT& client, UINT dpi) {
  RECT rest = client;
  auto scaled = [dpi](int units) { return MulDiv(units, static_cast<int>(dpi), 96); };
  // Top to bottom order: each shown row takes its height off the top of `rest`, and a hidden one
  // takes none.
  for (Row* row : {&page_, &notice_, &strip_}) {
    if (!row->shown) {
      hide(*row);
      continue;
    }
    const int height = scaled(kRowHeight);
    const int margin = scaled(kMargin);
    const int close = row->close ? scaled(kCloseWidth) : 0;
    const int action = row->pressed ? scaled(kActionWidth) : 0;
    // Buttons are placed from the right edge inwards. At 96 DPI in a client 1000 wide, the close
    // button starts at 966 and the action at 820, which leaves the text from 6 to 814.
    int right = client.right - margin;
    if (row->close) {
      MoveWindow(row->close, right - close, rest.top + margin / 2, close, height - margin, TRUE);
      right -= close + margin;
    }
    if (row->pressed) {
      MoveWindow(row->action, right - action, rest.top + margin / 2, action, height - margin, TRUE);
      right -= action + margin;
    }
    // In a narrow window the buttons may use up the width, so the text's width stops at zero.
    MoveWindow(row->text, client.left + margin, rest.top, std::max(0, right - margin), height,
               TRUE);
    show(row->text, true);
    show(row->action, row->pressed.has_value());
    show(row->close, true);
    // Stops at the client's bottom, so a window lower than its bars leaves an empty view area and
    // not a negative height.
    rest.top = std::min(rest.top + height, client.bottom);
  }
  return rest;
}

void WindowBars::press(Row& row) {
  // A strip stays; its action may replace or hide it, so it runs from a copy.
  if (!row.pressed || !row.pressed->pressed) return;
  auto pressed = row.pressed->pressed;
  pressed();
}

bool WindowBars::command(WORD id) {
  switch (id) {
    case kNoticeClose:
      hide(notice_);
      return true;
    case kNoticeAction: {
      // A notice's action is done once: the notice goes before it runs.
      auto action = std::move(notice_.pressed);
      // Hiding clears `pressed`, so the action is moved out first. Hiding before the call also
      // lets the action show a new notice that stays.
      hide(notice_);
      if (action && action->pressed) action->pressed();
      return true;
    }
    case kStripAction:
      press(strip_);
      return true;
    case kPageStripAction:
      press(page_);
      return true;
    default:
      return false;
  }
}

}  // namespace quillora::shell::windows
