#include "app/announce.h"

#include "app/conversation_notifications.h"
#include "app/service_document.h"
#include "app/unicode_text.h"
#include "app/url_rules.h"
#include "app/user_presence.h"
#include "app/window_labels.h"
#include "shell/js_quote.h"
#include "shell/page_globals.h"

namespace quillora {

std::string banner_script(std::uint64_t id, std::string_view name, std::string_view text) {
  return page_globals::call_if_defined(
      page_globals::kBanner, std::to_string(id) + ", " + js_quote(name) + ", " + js_quote(text));
}

bool shows_conversation(const url::Url& address, std::string_view service_host, std::uint64_t id) {
  return conversation_shown(address, service_host) == id;
}

namespace {

std::string host_of(std::string_view origin) {
  const auto parsed = url::parse(origin);
  return parsed ? parsed->host : std::string();
}

}  // namespace

Announcer::Announcer(shell::Shell& shell, std::string service_origin, Notified& notified,
                     MonotonicClock now)
    : shell_(shell),
      service_origin_(std::move(service_origin)),
      service_host_(host_of(service_origin_)),
      notified_(notified),
      now_(std::move(now)) {}

bool Announcer::shown_in_a_focused_window(std::uint64_t id) const {
  for (const auto& window : shell_.windows()) {
    // Only the service's own document shows a conversation; a page at
    // another port of its host would silence announcements.
    if (window->focused() != true || !shows_service_document(*window, service_origin_)) continue;
    const auto address = window->url();
    if (!address) continue;
    const auto parsed = url::parse(*address);
    if (parsed && shows_conversation(*parsed, service_host_, id)) return true;
  }
  return false;
}

// Candidates' names and messages go only into the service's document, the
// same test as the inbox poll's: any other page, another port of the
// service host included, could define the banner function and read them.
bool Announcer::show_banner_in(shell::Window& window, std::uint64_t id, std::string_view name,
                               std::string_view text) {
  if (!shows_service_document(window, service_origin_)) return false;
  return window.evaluate_script(banner_script(id, name, text));
}

void Announcer::announce(std::uint64_t id, std::string_view full_name, std::string_view full_text) {
  const std::string_view name = first_chars(full_name, kNameLimit);
  const std::string_view text = first_chars(full_text, kTextLimit);
  if (shown_in_a_focused_window(id)) return;

  // The banner goes where the user is looking. A focused window that cannot
  // show it (the start page, another site, a page still on its way) and an
  // application in the background both get the native notification, kept
  // for the main window's next focus: a reply is never dropped unseen.
  if (auto focused = focused_window(shell_); focused && show_banner_in(*focused, id, name, text)) return;

  const std::string title = id != 0 ? "Nuevo mensaje de " + std::string(name) : std::string(name);
  // Tagged by its conversation: a newer reply replaces the older notification.
  shell_.notify(conversation_notification(
      id, title, text.empty() ? std::string("Te escribió en WhatsApp") : std::string(text)));
  notified_.replace({std::string(name), std::string(text), id, now_()});
}

void Announcer::window_event(shell::Window& window, shell::WindowEvent event) {
  if (event != shell::WindowEvent::kFocusGained || window.label() != kMainLabel) return;
  const auto pending = notified_.take();  // emptied on every focus gain of main
  if (!pending || now_() - pending->shown_at > kBannerReplayWindow) return;
  show_banner_in(window, pending->id, pending->name, pending->text);
}

}  // namespace quillora
