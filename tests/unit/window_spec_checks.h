// What every main window is built with, checked wherever one is built: by
// the window rules themselves and by the application's setup.
#pragma once

#include <gtest/gtest.h>

#include "shell/shell.h"

namespace quillora::testing {

// The page script given to the rules under test is "/*page script*/".
inline void expect_main_window_settings(const shell::WindowSpec& spec) {
  EXPECT_EQ(spec.label, "main");
  EXPECT_EQ(spec.content.kind, shell::Content::Kind::kAsset);
  EXPECT_EQ(spec.content.address, "index.html");
  EXPECT_EQ(spec.title, "Quillora");
  EXPECT_EQ(spec.inner_size, (shell::Size{1360, 880}));
  EXPECT_EQ(spec.min_inner_size, (shell::Size{1000, 560}));
  EXPECT_EQ(spec.background, (shell::Rgba{251, 244, 236, 255}));
  EXPECT_TRUE(spec.user_zoom);
  EXPECT_EQ(spec.zoom_memory, "main");
  EXPECT_FALSE(spec.close_by_key);  // closed only by the user's deliberate act
  EXPECT_TRUE(spec.center);
  EXPECT_TRUE(spec.remember_geometry);
  EXPECT_TRUE(spec.share_web_process);
  EXPECT_EQ(spec.init_script, "window.__qlrWin = \"main\";\n/*page script*/");
  EXPECT_TRUE(spec.navigation && spec.new_window && spec.hand_over && spec.download &&
              spec.document_committed && spec.permission && spec.process_ended &&
              spec.recovered_by_user && spec.response);
  EXPECT_FALSE(spec.title_changed);  // the main window's title never follows its page
}

}  // namespace quillora::testing
