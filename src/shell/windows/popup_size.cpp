#include "shell/windows/popup_size.h"

#include <algorithm>

namespace quillora::shell::windows {
namespace {

int fit(int side, int room) {
  side = std::max(side, kMinPopupSide);
  // A page cannot ask for more than the screen shows; a screen smaller than
  // the least the runtime takes still gets that least.
  if (room > 0) side = std::min(side, std::max(room, kMinPopupSide));
  return side;
}

}  // namespace

Size popup_inner_size(std::optional<Size> asked, Size fallback, Size room) {
  if (!asked || asked->width <= 0 || asked->height <= 0) return fallback;
  return {fit(asked->width, room.width), fit(asked->height, room.height)};
}

}  // namespace quillora::shell::windows
