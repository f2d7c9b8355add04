// One shell window: a GtkWindow holding one WebKitWebView, created from a
// WindowSpec, and the handle through which the rules reach it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace quillora::gtk {

class GtkShell;
class GeometryKeeper;
class FindBar;
class WindowKeys;
class WebProcessRecovery;

// Lives exactly as long as its GtkWindow: the shell drops it when the window
// is destroyed, and handles then find nothing.
struct WebWindow {
  shell::WindowSpec spec;
  GtkShell* shell = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  // The document committed last in the view's top frame: the secret written
  // into it and the address it committed with. Empty before the first commit.
  std::string bridge_secret;
  std::string document_address;
  // Set when a load starts (or the program asks for one) and cleared when a
  // document commits or the load ends: meanwhile the view already names the
  // next address while the old document still runs.
  bool loading_next_document = false;
  // Navigations answered outside, waiting to show whether the top frame
  // (handed over) or a frame (dropped) made them.
  struct OutsideNavigation {
    std::string url;
    bool user_gesture = false;
    gint64 at = 0;  // monotonic microseconds
  };
  std::vector<OutsideNavigation> outside_navigations;
  // A new-window action that the new-window hook allowed; the "create"
  // signal that follows for the same address opens the pop-up unasked.
  std::optional<std::string> allowed_new_window;
  std::unique_ptr<GeometryKeeper> geometry;
  std::unique_ptr<FindBar> find_bar;
  std::unique_ptr<WindowKeys> keys;
  std::unique_ptr<WebProcessRecovery> recovery;
  std::shared_ptr<shell::Window> handle;

  ~WebWindow();

  // False while the view is between a load's start and the next commit.
  bool document_settled() const;
};

// Builds the window and its web view and starts loading the content; the
// window is shown. `content_url` is the window spec's content as an address.
std::shared_ptr<WebWindow> build_web_window(GtkShell& shell, shell::WindowSpec spec,
                                            const std::string& content_url);

// The rules' view of a window: a weak reference that fails every operation
// once the window has closed.
class WindowHandle final : public shell::Window {
 public:
  WindowHandle(std::weak_ptr<WebWindow> window, std::string label)
      : window_(std::move(window)), label_(std::move(label)) {}
  std::string label() const override { return label_; }
  std::optional<std::string> url() const override;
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

 private:
  std::weak_ptr<WebWindow> window_;
  std::string label_;
};

}  // namespace quillora::gtk
