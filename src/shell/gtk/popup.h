// Pop-ups: windows that the new-window hook allowed. They show pages of the
// shared profile with nothing of a shell window's own (no bootstrap, no
// bridge, no label), but with every view's navigation, new-window,
// hand-over, permission and download hooks, asked of the application for
// each pop-up, and the same recovery when their web process dies. Their
// title follows their page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

#ifdef QUILLORA_TEST_HOOKS
struct WindowState;
#endif

class GtkShell;
class NavigationReports;
class PagePermissions;
class WebProcessRecovery;

// Lives as long as its window: the shell drops it when the window is destroyed.
class Popup {
 public:
  // `view` (whose reference is taken over) in a new window, about to load
  // `first_address`.
  Popup(GtkShell& shell, WebKitWebView* view, const std::string& first_address);
  ~Popup();
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  const shell::DownloadHook& download_hook() const { return hooks_.download; }
  // The address with which its top-level document committed last; nullopt
  // before the first commit.
  const std::optional<std::string>& document_url() const { return document_url_; }
#ifdef QUILLORA_TEST_HOOKS
  void report(WindowState& state) const;  // for the test hooks
#endif

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_ready_to_show(WebKitWebView* view, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  GtkShell& shell_;
  shell::PageHooks hooks_;
  WebKitWebView* view_;
  std::optional<std::string> document_url_;
  GtkWindow* window_ = nullptr;
  std::unique_ptr<NavigationReports> navigation_;
  std::unique_ptr<PagePermissions> permissions_;
  std::unique_ptr<WebProcessRecovery> recovery_;
  SignalConnections signals_;
};

// The web view that WebKit asked for in "create" for `address`, linked to its
// opener; its window appears when WebKit reports it ready to show.
WebKitWebView* open_related_popup(GtkShell& shell, WebKitWebView* opener,
                                  const std::string& address);

// A pop-up for a link the user asked to open in a new window; gives its
// view, which the pop-up's window holds.
WebKitWebView* open_popup(GtkShell& shell, const std::string& url);

// Closes the pop-up window of `view` when it never showed a page (its
// address turned out to be a download).
void close_blank_popup(WebKitWebView* view);

}  // namespace quillora::gtk
