/*
 * Checks the taskbar badge: the short label and the full description for a count, and the icon
 * drawn from it. The drawn icon is turned back into pixels by pixels_of and judged by its colours,
 * not against a stored picture.
 */
#include "shell/windows/taskbar_badge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillora::shell::windows {
namespace {

TEST(TaskbarBadge, LabelAndDescriptionFollowTheCount) {
  struct Case {
    std::uint32_t count;
    std::wstring label, description;
  };
  // Zero gives no text at all. From 100 on the label stops at "99+", while the description keeps
  // the full number.
  const std::vector<Case> cases = {
      {0, L"", L""},
      {1, L"1", L"1 por atender"},
      {9, L"9", L"9 por atender"},
      {99, L"99", L"99 por atender"},
      {100, L"99+", L"100 por atender"},
      {4000000000u, L"99+", L"4000000000 por atender"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(badge_label(c.count), c.label) << c.count;
    EXPECT_EQ(badge_description(c.count), c.description) << c.count;
  }
}

// The icon's pixels, top-down, as 0xAARRGGBB.
std::vector<std::uint32_t> pixels_of(HICON icon, int size) {
  // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = size;
  // A negative height asks for the top row first.
  header.bmiHeader.biHeight = -size;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(size * size));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                             &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (rows != size) return {};
  return pixels;
}

TEST(TaskbarBadge, IconIsARoundMarkWithTheCountOnATransparentGround) {
  // Nothing waiting means no icon, not an empty one.
  EXPECT_EQ(draw_badge_icon(0, 16), nullptr);
  for (const std::uint32_t count : {1u, 42u, 150u}) {
    for (const int size : {16, 20, 32}) {
      SCOPED_TRACE(std::to_string(count) + " at " + std::to_string(size));
      HICON icon = draw_badge_icon(count, size);
      ASSERT_NE(icon, nullptr);
      const auto pixels = pixels_of(icon, size);
      DestroyIcon(icon);
      ASSERT_EQ(pixels.size(), static_cast<size_t>(size * size));
      EXPECT_EQ(pixels[0] >> 24, 0u);  // the corners are outside the mark
      EXPECT_EQ(pixels.back() >> 24, 0u);
      int red = 0, white = 0;
      for (const std::uint32_t p : pixels) {
        // Only fully opaque pixels of exactly these colours count; blended edge pixels fall in
        // neither sum.
        if (p == 0xFFC42B1Cu) ++red;
        if (p == 0xFFFFFFFFu) ++white;
      }
      // At 16 pixels, more than 85 of the 256 must be red.
      EXPECT_GT(red, size * size / 3);  // the mark
      EXPECT_GT(white, 0);              // the count drawn on it
    }
  }
}

}  // namespace
}  // namespace quillora::shell::windows
