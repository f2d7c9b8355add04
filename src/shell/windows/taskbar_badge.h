// The unread count on the program's taskbar button: an overlay icon drawn
// with the count (ITaskbarList3::SetOverlayIcon), with the count as the
// overlay's accessible description. The taskbar takes an overlay only once
// it has made the window's button, which it tells the window with the
// registered "TaskbarButtonCreated" message: the badge watches for that
// message on the UI thread and puts the current count on every new button.
// 0 removes the overlay (the rules also give 0 while the session is closed
// or the service unreachable).
#pragma once

#include <shobjidl.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <string>

namespace quillora::shell::windows {

// The text drawn on the overlay: the count, "99+" past 99, empty for 0.
std::wstring badge_label(std::uint32_t count);
// The overlay's accessible description, as the title says it ("3 por atender").
std::wstring badge_description(std::uint32_t count);
// A square icon of `size` pixels with the count on a round mark, transparent
// around it; null for 0 or when it could not be drawn. The caller destroys it.
HICON draw_badge_icon(std::uint32_t count, int size);

class TaskbarBadge {
 public:
  // On the UI thread, with COM initialised; one at a time.
  TaskbarBadge();
  ~TaskbarBadge();
  TaskbarBadge(const TaskbarBadge&) = delete;
  TaskbarBadge& operator=(const TaskbarBadge&) = delete;

  // Shows `count` on the buttons of the program's windows now and on those
  // made later. false when the taskbar cannot take overlays.
  bool set(std::uint32_t count);

 private:
  static LRESULT CALLBACK watch(int code, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK watch_posted(int code, WPARAM wparam, LPARAM lparam);
  bool apply(HWND window);
  HICON icon_for(HWND window);

  UINT button_created_ = 0;
  HHOOK hook_ = nullptr;         // sent messages
  HHOOK posted_hook_ = nullptr;  // posted ones
  Microsoft::WRL::ComPtr<ITaskbarList3> taskbar_;
  bool taskbar_tried_ = false;
  std::uint32_t count_ = 0;
  std::map<int, HICON> icons_;  // the current count's icon per size
};

}  // namespace quillora::shell::windows
