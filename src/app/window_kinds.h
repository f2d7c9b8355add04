// The main window and the conversation windows: how a window is built (its
// settings, bootstrap script and hooks), how a conversation is opened in its
// own window beside the main one, and how its title follows its page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/download_notification.h"
#include "app/downloads.h"
#include "app/error_page.h"
#include "app/main_title.h"
#include "app/page_recovery.h"
#include "app/settings.h"
#include "app/url_rules.h"
#include "app/window_labels.h"
#include "shell/shell.h"

namespace quillora {

inline constexpr std::string_view kDefaultConversationTitle = "Conversación · Quillora";

// What building windows needs; shared by the hooks of every window, so that
// it lives as long as the last of them.
struct WindowContext {
  WindowContext(shell::Shell& s, Settings st, UrlPolicy p)
      : shell(s), settings(std::move(st)), url_policy(std::move(p)) {}
  shell::Shell& shell;
  Settings settings;
  UrlPolicy url_policy;
  // Names promised to running downloads, shared by every download of the process.
  std::shared_ptr<DownloadReservations> download_reservations = process_download_reservations();
  // The error page of every window, for a page of the service that cannot be reached.
  std::shared_ptr<ErrorPages> error_pages = std::make_shared<ErrorPages>(
      shell, settings.service_origin, settings.asset_origin, settings.error_page_key);
  // Files of finished downloads that a native notification may name.
  std::shared_ptr<FinishedDownloads> finished_downloads = std::make_shared<FinishedDownloads>();
  // When a web process that stopped answering was ended last, for every view.
  std::shared_ptr<HungProcessEnds> hung_process_ends = std::make_shared<HungProcessEnds>();
  // The main window's title, which the inbox and main's page both set.
  std::shared_ptr<MainTitle> main_title = std::make_shared<MainTitle>(shell);
  MonotonicClock clock = [] { return std::chrono::steady_clock::now(); };
};
using WindowContextPtr = std::shared_ptr<const WindowContext>;

// What the page script is told it runs in (the window global set before it).
inline constexpr std::string_view kMainKind = "main";
inline constexpr std::string_view kConversationKind = "conversation";

// kMainKind for the main window's label, kConversationKind for every other.
std::string_view window_kind(std::string_view label);

// The origin whose top-level documents get a window's command bridge: the
// service's, as a page serialises it; empty when it has none.
std::string bridge_origin(std::string_view service_origin);

// The one initialization script of a window: the kind line, then the page script.
std::string window_bootstrap(std::string_view label, std::string_view page_script);

// The main window on the start page, which waits for the service.
shell::Expected<std::shared_ptr<shell::Window>> build_main_window(const WindowContextPtr& context);

// Creates a window with every setting of its kind; the window shell's error
// unchanged when it cannot.
shell::Expected<std::shared_ptr<shell::Window>> build_window(const WindowContextPtr& context,
                                                             std::string label,
                                                             shell::Content content,
                                                             std::string title, int width,
                                                             int height);

// The hooks of a new pop-up: the same navigation, new-window, hand-over,
// permission and download rules as every window's, with its own top-level
// document.
shell::PageHooks popup_hooks(const WindowContextPtr& context);

// Opens conversation `id` in its own window, or brings that window to the
// front; id 0 shows the conversation list in the main window. The window
// shell's error when a new window could not be created.
shell::Expected<void> open_conversation(const WindowContextPtr& context, std::uint64_t id,
                                        std::optional<std::string> title);

// Unminimizes, shows and focuses `window`, in that order, whatever fails.
void bring_to_front(shell::Window& window);

// Keeps a conversation window's title in step with its page's document title.
void conversation_title_rule(shell::Window& window, std::string_view document_title);

// Where a new conversation window goes: the main window's outer corner plus
// (80 + 28 n, 40 + 28 n) logical pixels in physical pixels at `scale`, with n
// the windows already open; fractions dropped, each value kept in 32 bits.
shell::Point cascade_position(shell::Point main_corner, double scale, std::size_t open_windows);

}  // namespace quillora
