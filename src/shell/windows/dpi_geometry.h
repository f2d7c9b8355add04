// Window geometry in physical pixels under per-monitor DPI awareness (v2):
// sizes the rules give in 96-DPI units scaled to a monitor's DPI, the outer
// frame around an inner size, centring in a work area, and the remembered
// geometry record to and from a window placement.
#pragma once

#include <windows.h>

#include "shell/geometry_record.h"
#include "shell/shell.h"

namespace quillora::shell::windows {

inline constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;  // 96: scale factor 1

// `units` of 96 DPI at `dpi`, rounded to the nearest pixel.
int to_physical(int units, UINT dpi);
int to_units(int physical, UINT dpi);

// The outer size of a window of `style` whose client area is `inner` (physical pixels) at `dpi`.
Size outer_for_inner(Size inner, DWORD style, DWORD ex_style, UINT dpi);

// The corner that centres an outer size in a work area (kept inside it when larger).
Point centered_in(const RECT& work_area, Size outer);

// The record of a window in `placement` (its restored frame in physical
// pixels, as GetWindowPlacement gives it) whose client area is `inner`
// physical pixels at `dpi`: the inner size in 96-DPI units and the frame corner.
GeometryRecord record_of(const WINDOWPLACEMENT& placement, Size inner, UINT dpi);

// The frame for a record: its corner and the outer size of its inner size at `dpi`.
RECT frame_of(const GeometryRecord& record, DWORD style, DWORD ex_style, UINT dpi);

// True when enough of `frame` lies on some monitor to grab the window's title
// bar: a record from a monitor since removed is not restored off screen.
bool reachable(const RECT& frame);

}  // namespace quillora::shell::windows
