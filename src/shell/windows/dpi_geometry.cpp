/*
 * Converts between 96-DPI units and physical pixels, and turns a window's placement into a stored
 * record and back into a frame. A record keeps the inner size in units but the corner in pixels,
 * so frame_of scales only the size, then adds the borders through outer_for_inner.
 */
#include "shell/windows/dpi_geometry.h"

#include <algorithm>

namespace quillora::shell::windows {

// For example, 100 units at 144 DPI give 100 * 144 / 96 = 150 pixels.
int to_physical(int units, UINT dpi) { return MulDiv(units, static_cast<int>(dpi), kBaseDpi); }

int to_units(int physical, UINT dpi) {
  // A DPI of zero would be a zero divisor, for which MulDiv returns -1; the size is passed through
  // instead.
  return dpi == 0 ? physical : MulDiv(physical, kBaseDpi, static_cast<int>(dpi));
}

Size outer_for_inner(Size inner, DWORD style, DWORD ex_style, UINT dpi) {
  RECT rect{0, 0, inner.width, inner.height};
  if (!AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, dpi)) {
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  // The adjusted rectangle grows outwards from 0,0, so left and top can be negative and the size
  // is a difference.
  return {rect.right - rect.left, rect.bottom - rect.top};
}

Point centered_in(const RECT& work_area, Size outer) {
  LONG width = work_area.right - work_area.left;
  LONG height = work_area.bottom - work_area.top;
  LONG x = work_area.left + std::max<LONG>(0, (width - outer.width) / 2);
  LONG y = work_area.top + std::max<LONG>(0, (height - outer.height) / 2);
  return {x, y};
}

GeometryRecord record_of(const WINDOWPLACEMENT& placement, Size inner, UINT dpi) {
  GeometryRecord record;
  record.width = to_units(inner.width, dpi);
  record.height = to_units(inner.height, dpi);
  record.x = placement.rcNormalPosition.left;
  record.y = placement.rcNormalPosition.top;
  // A window minimized from the maximized state counts as maximized, since restoring it would
  // maximize it.
  record.maximized =
      placement.showCmd == SW_SHOWMAXIMIZED ||
      (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  return record;
}

RECT frame_of(const GeometryRecord& record, DWORD style, DWORD ex_style, UINT dpi) {
  Size outer = outer_for_inner({to_physical(record.width, dpi), to_physical(record.height, dpi)},
                               style, ex_style, dpi);
  return {record.x, record.y, record.x + outer.width, record.y + outer.height};
}

bool reachable(const RECT& frame) {
  // The title bar's strip: its top part and some width of it.
  RECT strip{frame.left, frame.top, frame.right, frame.top + 32};
  HMONITOR monitor = MonitorFromRect(&strip, MONITOR_DEFAULTTONULL);
  if (!monitor) return false;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return false;
  RECT visible;
  if (!IntersectRect(&visible, &strip, &info.rcWork)) return false;
  // At least 64 by 8 pixels of the strip must show: with a work area ending at x = 1920, a frame
  // starting at 1880 shows 40 and fails.
  return visible.right - visible.left >= 64 && visible.bottom - visible.top >= 8;
}

}  // namespace quillora::shell::windows
