// Find in the page: a search bar above the web view ("Buscar en la página")
// driven by WebKit's find controller. Enter and Shift+Enter go to the next
// and previous match, Escape closes the bar; the bar shows which match is
// selected out of how many ("1 de 2").
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

#ifdef QUILLORA_TEST_HOOKS
struct WindowState;
#endif

class FindBar {
 public:
  // Builds the bar and a box holding it above `view`; the box goes into the
  // window in the view's place (see widget()).
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return box_; }

  // Shows the bar with its entry focused and its text selected.
  void open();
  // Hides the bar, clears the highlighted matches and gives the keyboard
  // back to the page; false when the bar was not open.
  bool close();

#ifdef QUILLORA_TEST_HOOKS
  void report(WindowState& state) const;  // for the test hooks
#endif

 private:
  enum class Step { kNew, kNext, kPrevious };

  bool is_open() const;
  std::string text() const;

  void search();
  void search_from_top(const std::string& wanted);
  void step(Step step);
  void found(guint count);
  void counted(guint count);
  void not_found();
  void show_count();
  void show_status(const std::string& status, bool failed);

  WebKitWebView* view_;
  WebKitFindController* finder_;
  GtkWidget* box_;
  GtkWidget* bar_;
  GtkWidget* entry_;
  GtkWidget* status_;
  GtkWidget* previous_;
  GtkWidget* next_;
  Step pending_ = Step::kNew;
  guint index_ = 0;            // 1-based index of the selected match, 0 for none
  guint total_ = 0;            // matches in the page, 0 until counted
  guint searches_ = 0;         // new searches started: only the latest goes on
  GCancellable* cancellable_;  // cancelled when the bar goes
  SignalConnections signals_;
};

}  // namespace quillora::gtk
