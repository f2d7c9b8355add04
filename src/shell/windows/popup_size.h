// The inner size of a pop-up window: the size its page asked for (the
// window features of window.open), kept within what the runtime takes and
// what the screen can show, or the opener's when the page asked for none.
// Free of platform headers, so it is checked on every platform.
#pragma once

#include <optional>

#include "shell/shell.h"

namespace quillora::shell::windows {

// The smallest side the runtime gives a page-sized window.
inline constexpr int kMinPopupSide = 100;

// `asked`: the page's width and height (96-DPI units), nullopt when it
// asked for none; `fallback`: the size used then; `room`: the work area of
// the opener's monitor in the same units (a side of 0: unknown, not
// limited).
Size popup_inner_size(std::optional<Size> asked, Size fallback, Size room);

}  // namespace quillora::shell::windows
