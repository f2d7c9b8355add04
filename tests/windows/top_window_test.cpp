// Top-level windows for real (Xvfb under Wine): the inner size in physical
// pixels, the minimum size, a change of monitor DPI, the remembered
// geometry, and what is left of a handle once the window is gone.
#include "shell/windows/top_window.h"

#include <gtest/gtest.h>

#include "shell/geometry_record.h"
#include "test_process.h"

namespace quillora::shell::windows {
namespace {

// Creates real windows, sends them the messages the system would send, and reads the result back
// through both the wrapper and plain Win32 calls. Sizes in the spec are logical and are scaled by
// the window's DPI before they are compared with physical pixels. The geometry tests pass state
// from one window to the next through a JSON file, each in a folder of its own. Sent messages are
// handled before the call returns, whereas posted ones need the queue emptied first.
TopWindow::Spec spec(std::filesystem::path geometry = {}) {
  TopWindow::Spec s;
  s.title = L"Quillora";
  s.inner_size = {640, 480};
  s.min_inner_size = {400, 300};
  s.background = {0x20, 0x30, 0x40, 0xff};
  s.geometry_file = std::move(geometry);
  return s;
}

// Handles the messages already queued.
void pump() {
  // PeekMessageW does not wait, so this returns as soon as the queue is empty. GetMessageW would
  // block here once nothing more arrives.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(TopWindow, TheInnerSizeIsTheSpecsAtTheWindowsDpi) {
  RECT reported{};
  // The first hook receives the client rectangle. It writes to a local, which is why that local is
  // declared before the window.
  auto window = TopWindow::create(
      spec(), {[&](const RECT& r) { reported = r; }, nullptr, nullptr, nullptr, nullptr});
  ASSERT_NE(window, nullptr);
  window->show();
  pump();
  RECT client = window->client_rect();
  UINT dpi = window->dpi();
  // The DPI is read from the window, so the test holds on any monitor: 640 stays 640 at 96 DPI and
  // becomes 960 at 144.
  EXPECT_EQ(client.right - client.left, MulDiv(640, static_cast<int>(dpi), 96));
  EXPECT_EQ(client.bottom - client.top, MulDiv(480, static_cast<int>(dpi), 96));
  EXPECT_EQ(reported.right, client.right) << "the host follows the client area";
  EXPECT_DOUBLE_EQ(window->scale_factor(), dpi / 96.0);
}

TEST(TopWindow, TheMinimumSizeIsTheMinimumInnerSizeWithItsFrame) {
  auto window = TopWindow::create(spec(), {});
  ASSERT_NE(window, nullptr);
  MINMAXINFO info{};
  SendMessageW(window->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The expected size is built the other way round: scale the inner minimum, then let the frame
  // grow it. At 144 DPI, 400 by 300 becomes 600 by 450 before the frame is added.
  RECT frame{0, 0, MulDiv(400, static_cast<int>(window->dpi()), 96),
             MulDiv(300, static_cast<int>(window->dpi()), 96)};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // AdjustWindowRectEx moves the left and top edges below zero, so the outer size is the
  // difference of the edges and not the right edge alone.
  EXPECT_EQ(info.ptMinTrackSize.x, frame.right - frame.left);
  EXPECT_EQ(info.ptMinTrackSize.y, frame.bottom - frame.top);
}

TEST(TopWindow, AChangeOfMonitorDpiTakesTheSystemsSuggestedFrame) {
  auto window = TopWindow::create(spec(), {});
  ASSERT_NE(window, nullptr);
  window->show();
  // Left, top, right and bottom: 1150 and 850 are the far edges of a 1000 by 760 frame. The window
  // must take this rectangle as it stands, without scaling its own size by 144/96.
  RECT suggested{150, 90, 150 + 1000, 90 + 760};
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  GetWindowRect(window->hwnd(), &now);
  EXPECT_EQ(now.left, 150);
  EXPECT_EQ(now.top, 90);
  EXPECT_EQ(now.right - now.left, 1000);
  EXPECT_EQ(now.bottom - now.top, 760);
  EXPECT_EQ(window->outer_position(), (Point{150, 90}));
}

TEST(TopWindow, TheGeometryOfTheLastRunComesBack) {
  auto file = test::fresh_folder(L"geometry") / L"window-state.json";
  {
    auto window = TopWindow::create(spec(file), {});
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(window->move_to({120, 80}));
    // SWP_NOMOVE makes the two zeros ignored, so the corner stays at 120, 80 and only the outer
    // size changes.
    SetWindowPos(window->hwnd(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);  // saved as it closes
    EXPECT_FALSE(window->alive());
  }
  auto record = load_geometry(file);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->x, 120);
  EXPECT_EQ(record->y, 80);
  EXPECT_FALSE(record->maximized);

  auto again = TopWindow::create(spec(file), {});
  ASSERT_NE(again, nullptr);
  again->show();
  pump();
  EXPECT_EQ(again->outer_position(), (Point{120, 80}));
  RECT frame{};
  GetWindowRect(again->hwnd(), &frame);
  EXPECT_EQ(frame.right - frame.left, 900);
  EXPECT_EQ(frame.bottom - frame.top, 700);
}

TEST(TopWindow, AMaximizedWindowComesBackMaximizedOverItsRestoredFrame) {
  auto file = test::fresh_folder(L"geometry-max") / L"window-state.json";
  // The record holds width, height, x, y and then the maximized flag, so the restored frame starts
  // at 60, 40.
  ASSERT_TRUE(save_geometry(file, {700, 500, 60, 40, true, false}));
  auto window = TopWindow::create(spec(file), {});
  ASSERT_NE(window, nullptr);
  window->show();
  pump();
  EXPECT_TRUE(IsZoomed(window->hwnd()));
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length to be filled in before the call.
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(window->hwnd(), &placement));
  EXPECT_EQ(placement.rcNormalPosition.left, 60);
  EXPECT_EQ(placement.rcNormalPosition.top, 40);
}

TEST(TopWindow, ARecordOffEveryMonitorIsNotRestoredOffScreen) {
  auto file = test::fresh_folder(L"geometry-off") / L"window-state.json";
  ASSERT_TRUE(save_geometry(file, {700, 500, 40000, 40000, false, false}));
  auto window = TopWindow::create(spec(file), {});
  ASSERT_NE(window, nullptr);
  auto corner = window->outer_position();
  ASSERT_TRUE(corner);
  // Only the x coordinate is pinned, since the place chosen instead depends on the monitors
  // present.
  EXPECT_LT(corner->x, 40000);
}

TEST(TopWindow, AClosedWindowsOperationsFailAndTheLastOneEndsTheProgram) {
  bool destroyed = false, last = false;
  // The callback is shared by all windows and captures a local by reference, so it is taken off
  // again below before the local goes out of scope.
  TopWindow::set_last_closed([&] { last = true; });
  auto window =
      TopWindow::create(spec(), {nullptr, nullptr, [&] { destroyed = true; }, nullptr, nullptr});
  ASSERT_NE(window, nullptr);
  window->show();
  SendMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  TopWindow::set_last_closed(nullptr);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(last);
  // The wrapper outlives its window: after WM_CLOSE the object can still be called, and it answers
  // with false or nullopt.
  EXPECT_FALSE(window->set_title("x"));
  EXPECT_FALSE(window->move_to({1, 1}));
  EXPECT_FALSE(window->show());
  EXPECT_FALSE(window->focus());
  EXPECT_EQ(window->outer_position(), std::nullopt);
  EXPECT_EQ(window->focused(), std::nullopt);
}

}  // namespace
}  // namespace quillora::shell::windows
