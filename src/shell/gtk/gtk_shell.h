// The window shell on GTK 3 and WebKitGTK: implements the seam for the
// rules, and keeps the record of open windows and pop-ups that the signal
// handlers of the back end look windows up in.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/shell.h"

namespace quillora::gtk {

class WebWindow;
class NotificationSender;
class DownloadWatch;
class Spelling;
class SystemEvents;
class Popup;

class GtkShell final : public shell::Shell {
 public:
  // `context` is taken over; `app` must outlive the shell's windows.
  GtkShell(GtkApplication* app, WebKitWebContext* context, const shell::RunOptions& options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // The seam.
  shell::Expected<std::shared_ptr<shell::Window>> create_window(shell::WindowSpec spec) override;
  std::shared_ptr<shell::Window> find_window(std::string_view label) override;
  std::vector<std::shared_ptr<shell::Window>> windows() override;
  bool post(std::function<void()> task) override;
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool notify(const shell::Notification& notification) override;
  bool withdraw_notification(std::string_view tag) override;
  bool show_in_folder(const std::filesystem::path& file) override;
  bool set_badge(std::uint32_t count) override;
  bool open_external(std::string_view url) override;
  std::optional<std::filesystem::path> downloads_dir() override;

  // For the back end itself.
  void set_delegate(shell::AppDelegate* delegate) { delegate_ = delegate; }
  shell::AppDelegate* delegate() const { return delegate_; }
  GtkApplication* application() const { return app_; }
  WebKitWebContext* context() const { return context_; }
  const shell::RunOptions& options() const { return options_; }

  std::shared_ptr<WebWindow> window_by_label(std::string_view label) const;
  std::shared_ptr<WebWindow> window_by_view(WebKitWebView* view) const;
  // The view whose web process a new window that shares one runs in: that of
  // the oldest open window that shares (the first window opened while it
  // lives); null when there is none.
  WebKitWebView* view_to_share_process() const;
  void forget_window(const WebWindow* window);

  // Pop-ups that the hooks allowed: windows the program never addresses.
  // `view` (whose reference is taken over) in a new pop-up window, about to
  // load `first_address`.
  Popup& add_popup(WebKitWebView* view, const std::string& first_address);
  const std::vector<std::unique_ptr<Popup>>& popups() const { return popups_; }
  void forget_popup(const Popup* popup);

 private:
  GtkApplication* app_;
  WebKitWebContext* context_;
  shell::RunOptions options_;
  shell::AppDelegate* delegate_ = nullptr;
  std::vector<std::shared_ptr<WebWindow>> windows_;
  std::vector<std::unique_ptr<Popup>> popups_;
  std::unique_ptr<NotificationSender> notifications_;
  std::unique_ptr<DownloadWatch> downloads_;
  std::unique_ptr<Spelling> spelling_;
  std::unique_ptr<SystemEvents> system_events_;
  std::vector<guint> timers_;  // sources of post_after still waiting
};

}  // namespace quillora::gtk
