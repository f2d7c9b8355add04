// One shell window: a GtkWindow holding one WebKitWebView, created from a
// WindowSpec, and the handle through which the rules reach it.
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
class Bridge;
class NavigationReports;
class PagePermissions;
class UserZoom;
class GeometryKeeper;
class FindBar;
class WindowKeys;
class FilesIntoPage;
class WebProcessRecovery;
class LoadReports;
class NoticeBar;
class ActionStrip;

// Lives exactly as long as its GtkWindow: the shell drops it when the window
// is destroyed, and handles then find nothing.
class WebWindow {
  struct Key {};  // only open() makes one

 public:
  // Builds the window and its web view and starts loading the content; the
  // window is shown. `content_url` is the window spec's content as an address.
  static std::shared_ptr<WebWindow> open(GtkShell& shell, shell::WindowSpec spec,
                                         const std::string& content_url);

  WebWindow(Key, GtkShell& shell, shell::WindowSpec spec);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const { return spec_.label; }
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // The rules' handle of this window.
  const std::shared_ptr<shell::Window>& handle() const { return handle_; }
  const shell::DownloadHook& download_hook() const { return spec_.download; }
  bool shares_web_process() const { return spec_.share_web_process; }

  // Loads `url` in the view, as the program (not the page) asks.
  void navigate(const std::string& url);
  // False while the view is between a load's start and the next commit.
  bool document_settled() const;
  // The address with which the top frame's latest document committed;
  // empty before the first commit.
  const std::string& document_address() const;
  // Runs a command as if the page at `page_url` in this window had sent it;
  // `reply` is settled exactly once.
  void deliver_command(std::string name, std::string args_json, shell::Reply reply,
                       std::string page_url);

  // Shows the window's own notice above the page.
  void show_notice(std::string_view text);
  // Shows or hides the window's strip with its button above the page.
  void show_strip(shell::Strip strip);
  void hide_strip();
  // Shows or hides the strip that says whose page the window shows.
  void show_page_strip(shell::Strip strip);
  void hide_page_strip();

#ifdef QUILLORA_TEST_HOOKS
  void report(WindowState& state) const;  // for the test hooks
#endif

 private:
  void build(const std::string& content_url);
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  shell::WindowSpec spec_;
  GtkShell& shell_;
  std::shared_ptr<shell::Window> handle_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // The features of the window, in the order they are made; the destructor
  // drops them in the reverse order, before the view.
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<UserZoom> zoom_;  // none for a window without user zoom
  std::unique_ptr<NavigationReports> navigation_;
  std::unique_ptr<LoadReports> load_reports_;
  std::unique_ptr<PagePermissions> permissions_;
  std::unique_ptr<FindBar> find_bar_;
  std::unique_ptr<WebProcessRecovery> recovery_;
  std::unique_ptr<NoticeBar> notice_bar_;
  std::unique_ptr<ActionStrip> strip_;
  std::unique_ptr<ActionStrip> page_strip_;  // above strip_
  std::unique_ptr<WindowKeys> keys_;
  std::unique_ptr<FilesIntoPage> files_into_page_;
  std::unique_ptr<GeometryKeeper> geometry_;  // only for a window that remembers it
  SignalConnections signals_;                 // the window's own, on its view and window
};

// The rules' view of a window: a weak reference that fails every operation
// once the window has closed.
class WindowHandle final : public shell::Window {
 public:
  WindowHandle(std::weak_ptr<WebWindow> window, std::string label)
      : window_(std::move(window)), label_(std::move(label)) {}
  std::string label() const override { return label_; }
  std::optional<std::string> url() const override;
  std::optional<std::string> document_url() const override;
  std::optional<bool> focused() const override;
  std::optional<shell::Point> outer_position() const override;
  std::optional<double> scale_factor() const override;
  bool move_to(shell::Point physical) override;
  bool set_title(std::string_view title) override;
  bool navigate(std::string_view url) override;
  bool evaluate_script(std::string_view script) override;
  bool unminimize() override;
  bool show() override;
  bool focus() override;
  bool show_notice(std::string_view text) override;
  bool show_strip(shell::Strip strip) override;
  bool hide_strip() override;
  bool show_page_strip(shell::Strip strip) override;
  bool hide_page_strip() override;

 private:
  std::weak_ptr<WebWindow> window_;
  std::string label_;
};

}  // namespace quillora::gtk
