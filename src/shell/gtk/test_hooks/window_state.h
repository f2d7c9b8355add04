// Test builds only: what the test hooks read of a window besides its page.
// The window's parts fill it in, each its own share; nothing in the program
// reads it.
#pragma once

#ifndef QUILLORA_TEST_HOOKS
#error "the test hooks are compiled into test builds only"
#endif

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace quillora::gtk {

struct WindowState {
  std::optional<std::string> notice_bar;  // the window's own notice, while shown
  // The notice of a page that kept dying, while shown, and its reload button.
  std::optional<std::string> recovery_notice;
  GtkWidget* reload_button = nullptr;
  // The strip with its button, while shown.
  std::optional<std::string> strip;
  GtkWidget* strip_button = nullptr;
  // The strip about the page (whose it is), while shown, and its button.
  std::optional<std::string> page_strip;
  GtkWidget* page_strip_button = nullptr;
  // The find bar, for a window that has one.
  bool find_open = false;
  std::string find_text;
  std::string find_status;
};

}  // namespace quillora::gtk
