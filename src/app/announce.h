// Announcing a new candidate reply: nothing when the user already looks at
// that conversation, the in-page banner in the focused window when it shows
// the service's page, otherwise a native notification whose banner is shown
// when the main window gains focus within two minutes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/clock.h"
#include "app/notified.h"
#include "shell/shell.h"
#include "url/url.h"

namespace quillora {

inline constexpr std::size_t kNameLimit = 80;   // characters
inline constexpr std::size_t kTextLimit = 240;  // characters
inline constexpr std::chrono::seconds kBannerReplayWindow{120};

// "window.__quilloraBanner && window.__quilloraBanner(<id>, <name>, <text>)".
std::string banner_script(std::uint64_t id, std::string_view name, std::string_view text);

// True when the page at `address` shows conversation `id`: its own page, or
// the list page with that conversation open (query key "conversation").
bool shows_conversation(const url::Url& address, std::string_view service_host, std::uint64_t id);

class Announcer {
 public:
  // `service_origin`: "https://host[:port]"; only its documents show
  // conversations and get banners.
  Announcer(shell::Shell& shell, std::string service_origin, Notified& notified,
            MonotonicClock now = std::chrono::steady_clock::now);

  // The notify_message work; ignores every failure of the shell.
  void announce(std::uint64_t id, std::string_view name, std::string_view text);

  // The main-window focus handler, given every event of every window.
  void window_event(shell::Window& window, shell::WindowEvent event);

 private:
  bool shown_in_a_focused_window(std::uint64_t id) const;
  // False when the window's document is not the service's or the script
  // could not be run there.
  bool show_banner_in(shell::Window& window, std::uint64_t id, std::string_view name,
                      std::string_view text);

  shell::Shell& shell_;
  std::string service_origin_;
  std::string service_host_;
  Notified& notified_;
  MonotonicClock now_;
};

}  // namespace quillora
