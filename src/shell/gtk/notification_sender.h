// Sends the program's native notifications and withdraws them. GLib sends
// them through org.gtk.Notifications whenever that name has an owner (GNOME
// Shell), and that desktop drops, without a word to the sender, every
// notification of an application whose desktop entry `<application id>.desktop`
// it cannot find: a program run where it was built, not installed. There,
// this sender talks to org.freedesktop.Notifications itself (GNOME serves
// both): the notification still shows, one with the tag of a shown one
// replaces it (replaces_id), a withdrawal closes it, and a click on it or
// on a button activates the same application action as on GLib's paths.
// Everywhere else GLib's own path is used, keyed on the tag.
//
// The body is plain text for org.gtk.Notifications. An
// org.freedesktop.Notifications server reads it as markup: servers with
// "body-markup" interpret its tags and entities, and the others are to
// filter the tags out (dunst's default strips them and still decodes the
// entities); there the body goes with its markup characters escaped.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace quillora::gtk {

class NotificationSender {
 public:
  NotificationSender(GApplication* app, std::string app_id);
  ~NotificationSender();
  NotificationSender(const NotificationSender&) = delete;
  NotificationSender& operator=(const NotificationSender&) = delete;

  // False when the application has no session bus to send on.
  bool send(const shell::Notification& notification);
  // Withdraws the notification of this tag if this sender showed one.
  bool withdraw(std::string_view tag);

 private:
  // What a click on a directly sent notification activates, by the
  // server's action key.
  using Clicks = std::map<std::string, std::pair<shell::NotificationAction, std::string>>;
  struct Direct {
    std::string tag;
    Clicks clicks;
  };

  bool desktop_entry_found() const;
  void send_freedesktop(GDBusConnection* bus, const shell::Notification& notification,
                        std::string_view body);
  void shown_directly(std::uint32_t id, Direct direct);
  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer self);

  GApplication* app_;
  std::string app_id_;
  // Both decided at the first notification, as GLib decides its path.
  std::optional<bool> gtk_server_;  // org.gtk.Notifications had an owner
  std::optional<bool> direct_;      // GLib's path would drop ours: sent directly
  GDBusConnection* bus_ = nullptr;
  std::vector<unsigned> subscriptions_;
  std::set<std::string> glib_tags_;               // tags sent through GLib, not yet withdrawn
  std::map<std::uint32_t, Direct> direct_shown_;  // server id -> what it was sent with
  std::map<std::string, std::uint32_t, std::less<>> direct_ids_;  // tag -> server id
  // Alive while a Notify call is on its way, so its answer never reaches a
  // destroyed sender.
  GCancellable* cancellable_;
};

}  // namespace quillora::gtk
