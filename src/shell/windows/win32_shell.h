// The Win32 window shell: the platform facilities of the seam on Windows.
// Window operations go to the web host once it has started; the message
// loop, folders and hand-overs are the shell's own.
#pragma once

#include <memory>

#include "shell/app.h"
#include "shell/shell.h"
#include "shell/windows/desktop_integration.h"
#include "shell/windows/ui_thread.h"
#include "shell/windows/web_host.h"

namespace quillora::shell::windows {

class Win32Shell final : public Shell {
 public:
  explicit Win32Shell(UiThread& ui);
  ~Win32Shell() override;

  void set_host(std::unique_ptr<WebHost> host) { host_ = std::move(host); }
  void drop_host() { host_.reset(); }
  // Toasts and the taskbar count; without it (or before it is set) nothing
  // is shown, and the rules fall back as when no notification service answers.
  void set_desktop(DesktopIntegration* desktop) { desktop_ = desktop; }

  Expected<std::shared_ptr<Window>> create_window(WindowSpec spec) override;
  std::shared_ptr<Window> find_window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  bool post(std::function<void()> task) override;
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool notify(const Notification& notification) override;
  bool withdraw_notification(std::string_view tag) override;
  bool show_in_folder(const std::filesystem::path& file) override;
  bool set_badge(std::uint32_t count) override;
  bool open_external(std::string_view url) override;
  std::optional<std::filesystem::path> downloads_dir() override;

 private:
  UiThread& ui_;
  std::unique_ptr<WebHost> host_;
  DesktopIntegration* desktop_ = nullptr;
};

}  // namespace quillora::shell::windows
