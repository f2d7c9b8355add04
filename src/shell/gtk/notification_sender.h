// Sends the program's native notifications. GLib sends them through
// org.gtk.Notifications whenever that name has an owner (GNOME Shell), and
// that desktop drops, without a word to the sender, every notification of an
// application whose desktop entry `<application id>.desktop` it cannot find:
// a program run where it was built, not installed. There, this sender talks
// to org.freedesktop.Notifications itself (GNOME serves both), so the
// notification still shows and a click on it still activates the
// application. Everywhere else GLib's own path is used.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillora::gtk {

class NotificationSender {
 public:
  // `on_tagged_click` is given the tag of a clicked notification sent with
  // send_tagged.
  NotificationSender(GApplication* app, std::string app_id,
                     std::function<void(const std::string& tag)> on_tagged_click = {});
  ~NotificationSender();
  NotificationSender(const NotificationSender&) = delete;
  NotificationSender& operator=(const NotificationSender&) = delete;

  // False when the application has no session bus to send on.
  bool send(std::string_view title, std::string_view body);
  // A notification under `tag`: it replaces the earlier one with that tag,
  // and a click on it reaches `on_tagged_click`.
  bool send_tagged(std::string_view tag, std::string_view title, std::string_view body);

 private:
  bool desktop_would_drop(GDBusConnection* bus) const;
  // `tag` empty: a notification of its own, activating the application.
  void send_freedesktop(GDBusConnection* bus, std::string_view title, std::string_view body,
                        const std::string& tag = {});
  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer self);

  GApplication* app_;
  std::string app_id_;
  std::optional<bool> direct_;  // decided at the first notification, as GLib does
  GDBusConnection* bus_ = nullptr;
  unsigned subscription_ = 0;
  std::set<std::uint32_t> sent_;  // ids the server gave our direct notifications
  std::map<std::string, std::uint32_t> tagged_;  // tag: the server's id of its last direct one
  std::function<void(const std::string& tag)> on_tagged_click_;
  GSimpleAction* tagged_action_;
  // Alive while a Notify call is on its way, so its answer never reaches a
  // destroyed sender.
  GCancellable* cancellable_;
};

}  // namespace quillora::gtk
