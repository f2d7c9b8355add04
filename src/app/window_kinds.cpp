#include "app/window_kinds.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "app/closed_inbox.h"
#include "app/downloads.h"
#include "app/foreign_page.h"
#include "app/navigation.h"
#include "app/page_permissions.h"
#include "app/page_recovery.h"
#include "app/top_document.h"
#include "app/unicode_text.h"
#include "shell/js_quote.h"
#include "shell/page_globals.h"
#include "url/url.h"

namespace quillora {
namespace {

constexpr shell::Rgba kBackground{251, 244, 236, 255};  // #FBF4EC
constexpr int kMainWidth = 1360;
constexpr int kMainHeight = 880;
constexpr int kMinHeight = 560;
constexpr int kMainMinWidth = 1000;
constexpr int kConversationMinWidth = 420;
constexpr int kConversationWidth = 560;
constexpr int kConversationHeight = 820;
// A new conversation window's offset from the main window's corner, in
// logical pixels, and the step added for each window already open, so that
// none hides another's title bar.
constexpr double kCascadeX = 80.0;
constexpr double kCascadeY = 40.0;
constexpr double kCascadeStep = 28.0;

std::int32_t clamp_to_int32(double value) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (!(value > lo)) return std::numeric_limits<std::int32_t>::min();  // also NaN
  if (value >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);  // drops the fraction, toward zero
}

// The hooks every view carries, shell windows and pop-ups alike, sharing
// what they know of the view's top-level document: both ways out to the
// system and the permissions follow the document committed last.
void set_page_hooks(const WindowContextPtr& context, shell::PageHooks& spec) {
  auto document = std::make_shared<TopDocument>(context->settings.service_origin, context->clock);
  spec.hand_over = make_hand_over(context->shell, context->url_policy, document);
  // The hook runs later, from the window; it keeps the context alive.
  spec.new_window = make_new_window_hook(
      context->shell, context->url_policy,
      // A failure here has no page to answer; the window simply does not open.
      [context](std::uint64_t id) { (void)open_conversation(context, id, std::nullopt); },
      document);
  spec.navigation = make_navigation_hook(context->url_policy, spec.new_window);
  spec.response = answer_response;
  spec.document_committed = [document](std::string_view address) { document->committed(address); };
  spec.user_input = [document] { document->user_input(); };
  spec.permission = [document](shell::PagePermission asked) {
    return grant_permission(asked, document->is_service());
  };
  set_recovery_hooks(spec, context->hung_process_ends, context->clock);
}

// A window whose page is not the service's says so, and its title is no
// longer the page's to choose.
std::shared_ptr<ForeignPage> watch_foreign_pages(const WindowContextPtr& context,
                                                 shell::WindowSpec& spec) {
  const Settings& settings = context->settings;
  ForeignPage::Options options;
  options.label = spec.label;
  options.service_origin = settings.service_origin;
  options.asset_origin = settings.asset_origin;
  if (const auto id = conversation_of_label(spec.label)) {
    options.first_way_back = conversation_address(settings.service_origin, *id);
    options.retitle = [context, label = spec.label](std::optional<std::string> foreign) {
      // Back on the service, the page's own title follows.
      if (auto window = context->shell.find_window(label))
        window->set_title(foreign ? *foreign : std::string(kDefaultConversationTitle));
    };
  } else {
    options.first_way_back = settings.service_origin + std::string(kAdminPath);
    // A main window built anew starts with none of its predecessor's page.
    context->main_title->set_foreign(std::nullopt);
    options.retitle = [title = context->main_title](std::optional<std::string> foreign) {
      title->set_foreign(std::move(foreign));
    };
  }
  auto foreign = std::make_shared<ForeignPage>(context->shell, std::move(options));
  spec.document_committed =
      [foreign, earlier = std::move(spec.document_committed)](std::string_view address) {
        if (earlier) earlier(address);
        foreign->committed(address);
      };
  spec.opener_script = opener_guard_script(settings.service_origin);
  return foreign;
}

}  // namespace

shell::PageHooks popup_hooks(const WindowContextPtr& context) {
  shell::PageHooks hooks;
  set_page_hooks(context, hooks);
  // A pop-up's downloads take the windows' way, but a pop-up is never the
  // service's document (no origin to match) and no page of it is told.
  hooks.download = with_finished_notification(
      make_download_hook(
          context->shell, [] { return std::shared_ptr<shell::Window>(); },
          context->download_reservations, std::string(), context->clock),
      context->shell, context->finished_downloads);
  return hooks;
}

std::string_view window_kind(std::string_view label) {
  return label == kMainLabel ? kMainKind : kConversationKind;
}

std::string bridge_origin(std::string_view service_origin) {
  const auto service = url::parse(service_origin);
  if (!service) return {};
  std::string origin = service->origin();
  return origin == "null" ? std::string() : origin;
}

std::string window_bootstrap(std::string_view label, std::string_view page_script) {
  return "window." + std::string(page_globals::kWindowKind) + " = " + js_quote(window_kind(label)) +
         ";\n" + std::string(page_script);
}

shell::Expected<std::shared_ptr<shell::Window>> build_window(const WindowContextPtr& context,
                                                             std::string label,
                                                             shell::Content content,
                                                             std::string title, int width,
                                                             int height) {
  const bool is_main = label == kMainLabel;
  shell::WindowSpec spec;
  spec.init_script = window_bootstrap(label, context->settings.page_script);
  spec.bridge_origin = bridge_origin(context->settings.service_origin);
  // Notices go to this window, found again by its label.
  spec.download = with_finished_notification(
      make_download_hook(
          context->shell, [context, label] { return context->shell.find_window(label); },
          context->download_reservations, context->settings.service_origin, context->clock),
      context->shell, context->finished_downloads);
  spec.label = std::move(label);
  spec.content = std::move(content);
  spec.title = std::move(title);
  spec.inner_size = {width, height};
  spec.min_inner_size = {is_main ? kMainMinWidth : kConversationMinWidth, kMinHeight};
  spec.background = kBackground;
  spec.user_zoom = true;
  // Each kind of window keeps its own zoom, for the next window and run.
  spec.zoom_memory = std::string(window_kind(spec.label));
  // Main closes only by the user's deliberate act, not by a stray key.
  spec.close_by_key = !is_main;
  spec.share_web_process = true;
  set_page_hooks(context, spec);
  const auto foreign = watch_foreign_pages(context, spec);
  context->error_pages->attach(spec);
  if (is_main) {
    spec.center = true;
    spec.remember_geometry = true;
  } else {
    // The window is found again by its label: at most one window has it.
    // A foreign page's title is not shown.
    spec.title_changed = [context, foreign, label = spec.label](std::string_view document_title) {
      if (foreign->foreign()) return;
      if (auto window = context->shell.find_window(label))
        conversation_title_rule(*window, document_title);
    };
  }
  return context->shell.create_window(std::move(spec));
}

shell::Expected<std::shared_ptr<shell::Window>> build_main_window(const WindowContextPtr& context) {
  return build_window(context, std::string(kMainLabel), shell::Content::asset("index.html"),
                      "Quillora", kMainWidth, kMainHeight);
}

shell::Expected<void> open_conversation(const WindowContextPtr& context, std::uint64_t id,
                                        std::optional<std::string> title) {
  shell::Shell& shell = context->shell;
  if (id == 0) {
    // A closed main comes back as at start, on its way to the service.
    auto main = shell.find_window(kMainLabel);
    if (!main) return reopen_main(context);
    main->navigate(context->settings.service_origin + std::string(kConversationListPath));
    bring_to_front(*main);
    return {};
  }

  std::string label = conversation_label(id);
  if (auto existing = shell.find_window(label)) {
    bring_to_front(*existing);
    return {};
  }

  const std::string address = conversation_address(context->settings.service_origin, id);
  const std::string_view trimmed = title ? trim_unicode_space(*title) : std::string_view();
  std::string window_title = trimmed.empty() ? std::string(kDefaultConversationTitle)
                                             : std::string(trimmed) + " · Quillora";
  const std::size_t open_windows = shell.windows().size();

  auto built = build_window(context, std::move(label), shell::Content::url(address),
                            std::move(window_title), kConversationWidth, kConversationHeight);
  if (!built) return built.error();
  shell::Window& window = *built.value();

  if (auto main = shell.find_window(kMainLabel)) {
    if (const auto corner = main->outer_position()) {
      double scale = main->scale_factor().value_or(1.0);
      if (std::isnan(scale)) scale = 1.0;
      window.move_to(cascade_position(*corner, scale, open_windows));
    }
  }
  tell_if_inbox_closed(context, window);
  bring_to_front(window);
  return {};
}

void bring_to_front(shell::Window& window) {
  window.unminimize();
  window.show();
  window.focus();
}

void conversation_title_rule(shell::Window& window, std::string_view document_title) {
  const std::string_view trimmed = trim_unicode_space(document_title);
  window.set_title(trimmed.empty() ? kDefaultConversationTitle : trimmed);
}

shell::Point cascade_position(shell::Point main_corner, double scale, std::size_t open_windows) {
  const double step = kCascadeStep * static_cast<double>(open_windows);
  const std::int32_t dx = clamp_to_int32((kCascadeX + step) * scale);
  const std::int32_t dy = clamp_to_int32((kCascadeY + step) * scale);
  // Summed in 64 bits, then kept in range: a corner near the limit cannot overflow.
  return {clamp_to_int32(static_cast<double>(std::int64_t{main_corner.x} + dx)),
          clamp_to_int32(static_cast<double>(std::int64_t{main_corner.y} + dy))};
}

}  // namespace quillora
