/*
 * Sends notifications by one of two routes: GLib's GNotification, or a direct D-Bus call to the
 * freedesktop service. The first send picks the route and later ones keep it. On the direct route
 * the server's answer brings an id, and two maps, tag to id and id to clicks, are kept in step so
 * that replacing, withdrawing and the server's signals find the right entry. A click reported
 * there activates the same application action that GLib would.
 */
#include "shell/gtk/notification_sender.h"

#include <gio/gdesktopappinfo.h>

#include <memory>

#include "shell/gtk/notification_click.h"
#include "shell/gtk/notification_markup.h"

namespace quillora::gtk {
namespace {

// Serves as both the bus name and the interface name in the calls and subscriptions below.
constexpr const char* kFreedesktopName = "org.freedesktop.Notifications";
constexpr const char* kFreedesktopPath = "/org/freedesktop/Notifications";
// Shown notifications remembered, by tag, for replacing and withdrawing.
constexpr std::size_t kRememberedNotifications = 64;
// How long start-up waits to learn whether a notification service runs: a
// blocking call, so short.
constexpr int kNameQueryTimeoutMs = 2000;

// An error or a timeout leaves no reply and counts as no owner.
bool name_has_owner(GDBusConnection* bus, const char* name) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      kNameQueryTimeoutMs, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply, "(b)", &owned);
  return owned;
}

// GNotification wants the "app." prefix, as in "app.open-file"; activating directly on the
// application's action group uses the bare name.
std::string detailed_action(shell::NotificationAction action) {
  return std::string("app.") + action_name(action);
}

// The new variant is floating, so the call it is passed to takes it over; null stands for an
// action without a target.
GVariant* action_target(shell::NotificationAction action, const std::string& target) {
  return action_takes_target(action) ? g_variant_new_string(target.c_str()) : nullptr;
}

// One Notify call on its way: the sender and what its answer is recorded with.
struct PendingNotify {
  NotificationSender* sender;
  std::uint32_t id = 0;
};

}  // namespace

NotificationSender::NotificationSender(GApplication* app, std::string app_id)
    : app_(G_APPLICATION(g_object_ref(app))),
      app_id_(std::move(app_id)),
      cancellable_(g_cancellable_new()) {}

NotificationSender::~NotificationSender() {
  // Cancelling makes a Notify call still under way finish with an error, so its callback returns
  // before it touches this object.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  for (const unsigned subscription : subscriptions_)
    g_dbus_connection_signal_unsubscribe(bus_, subscription);
  if (bus_) g_object_unref(bus_);
  g_object_unref(app_);
}

bool NotificationSender::send(const shell::Notification& n) {
  GDBusConnection* bus = g_application_get_dbus_connection(app_);
  if (!bus) return false;
  // GLib picks its path once, at the application's first notification:
  // org.gtk.Notifications whenever that name has an owner then.
  if (!gtk_server_) gtk_server_ = name_has_owner(bus, "org.gtk.Notifications");
  // The direct route is for a desktop that owns org.gtk.Notifications while no desktop entry for
  // our id is installed.
  if (!direct_) direct_ = *gtk_server_ && !desktop_entry_found();
  // A candidate's text shows as written, also where the server reads markup.
  if (*direct_) {
    send_freedesktop(bus, n, escape_body_markup(n.body));
    return true;
  }
  // Only the freedesktop route reads the body as markup; escaping for the GTK server would show
  // the entities as text.
  const std::string text = *gtk_server_ ? n.body : escape_body_markup(n.body);
  g_autoptr(GNotification) notification = g_notification_new(n.title.c_str());
  g_notification_set_body(notification, text.c_str());
  // A click always does something, on every kind of notification server.
  g_notification_set_default_action_and_target_value(
      notification, detailed_action(n.action).c_str(), action_target(n.action, n.target));
  for (const auto& button : n.buttons) {
    g_notification_add_button_with_target_value(notification, button.label.c_str(),
                                                detailed_action(button.action).c_str(),
                                                action_target(button.action, button.target));
  }
  // The same tag replaces the notification still shown.
  g_application_send_notification(app_, n.tag.c_str(), notification);
  // Makes room before inserting, so the set never exceeds its limit. A tag dropped here can no
  // longer be withdrawn.
  if (glib_tags_.size() >= kRememberedNotifications) glib_tags_.erase(glib_tags_.begin());
  glib_tags_.insert(n.tag);
  return true;
}

// A tag is looked up among GLib's first, then among the direct ones; one found in neither counts
// as success.
bool NotificationSender::withdraw(std::string_view tag) {
  if (const auto sent = glib_tags_.find(std::string(tag)); sent != glib_tags_.end()) {
    g_application_withdraw_notification(app_, sent->c_str());
    glib_tags_.erase(sent);
    return true;
  }
  const auto shown = direct_ids_.find(tag);
  if (shown == direct_ids_.end()) return true;  // nothing of ours shows it
  g_dbus_connection_call(bus_, kFreedesktopName, kFreedesktopPath, kFreedesktopName,
                         "CloseNotification", g_variant_new("(u)", shown->second), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  // The id is read through the iterator, so this entry goes before the tag's own. A later closing
  // signal for that id then finds nothing.
  direct_shown_.erase(shown->second);
  direct_ids_.erase(shown);
  return true;
}

bool NotificationSender::desktop_entry_found() const {
  g_autoptr(GDesktopAppInfo) entry = g_desktop_app_info_new((app_id_ + ".desktop").c_str());
  return entry != nullptr;
}

void NotificationSender::send_freedesktop(GDBusConnection* bus, const shell::Notification& n,
                                          std::string_view body) {
  // Subscribes once, at the first direct send, and keeps the connection that withdrawing and the
  // destructor use.
  if (subscriptions_.empty()) {
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    for (const char* signal : {"ActionInvoked", "NotificationClosed"}) {
      subscriptions_.push_back(g_dbus_connection_signal_subscribe(
          bus_, kFreedesktopName, kFreedesktopName, signal, kFreedesktopPath, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr));
    }
  }
  Direct direct{n.tag, {{"default", {n.action, n.target}}}};
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The server takes a flat list of keys and labels in turn, "default" being the click on the
  // notification itself. One button labelled "Open" gives "default", "", "button-0", "Open".
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "");
  for (std::size_t i = 0; i < n.buttons.size(); ++i) {
    const std::string key = "button-" + std::to_string(i);
    g_variant_builder_add(&actions, "s", key.c_str());
    g_variant_builder_add(&actions, "s", n.buttons[i].label.c_str());
    direct.clicks[key] = {n.buttons[i].action, n.buttons[i].target};
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The specification wants urgency as a byte, where 1 is normal.
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
  const auto shown = direct_ids_.find(n.tag);
  // Zero asks for a new notification; an earlier id has the server replace that one in place.
  const std::uint32_t replaces = shown == direct_ids_.end() ? 0 : shown->second;
  const char* name = g_get_application_name();
  // Owned by the callback, which GIO runs on success, error and cancellation alike, so it is freed
  // exactly once.
  auto* pending = new std::pair<NotificationSender*, Direct>(this, std::move(direct));
  g_dbus_connection_call(
      bus, kFreedesktopName, kFreedesktopPath, kFreedesktopName, "Notify",
      g_variant_new("(susssasa{sv}i)", name ? name : "Quillora", replaces, app_id_.c_str(),
                    n.title.c_str(), std::string(body).c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::pair<NotificationSender*, Direct>> call(
            static_cast<std::pair<NotificationSender*, Direct>*>(data));
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) return;  // also when the sender is gone (cancelled)
        std::uint32_t id = 0;
        g_variant_get(reply, "(u)", &id);
        call->first->shown_directly(id, std::move(call->second));
      },
      pending);
}

// Runs when the server has answered. If tag "a" had id 7 and the server returns 7 again, the old
// entry is removed and 7 is stored anew with the new clicks.
void NotificationSender::shown_directly(std::uint32_t id, Direct direct) {
  if (const auto earlier = direct_ids_.find(direct.tag); earlier != direct_ids_.end()) {
    direct_shown_.erase(earlier->second);
    direct_ids_.erase(earlier);
  }
  if (direct_shown_.size() >= kRememberedNotifications) {
    // The tag is read from the entry about to go, so the tag map is cleared first.
    direct_ids_.erase(direct_shown_.begin()->second.tag);
    direct_shown_.erase(direct_shown_.begin());
  }
  // Must precede the move below, which takes the tag out of `direct`.
  direct_ids_[direct.tag] = id;
  direct_shown_[id] = std::move(direct);
}

// Handles both subscribed signals. Each checks the parameter types before unpacking, since
// g_variant_get requires a matching format.
void NotificationSender::on_signal(GDBusConnection*, const char*, const char*, const char*,
                                   const char* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<NotificationSender*>(data);
  std::uint32_t id = 0;
  if (g_strcmp0(signal, "NotificationClosed") == 0) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
    std::uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    if (const auto shown = self->direct_shown_.find(id); shown != self->direct_shown_.end()) {
      // Both maps forget a closed notification, so the next send with its tag starts a new one.
      self->direct_ids_.erase(shown->second.tag);
      self->direct_shown_.erase(shown);
    }
    return;
  }
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  const char* key = nullptr;
  // With "&s" the key points into `parameters` and is not freed here.
  g_variant_get(parameters, "(u&s)", &id, &key);
  const auto shown = self->direct_shown_.find(id);
  if (shown == self->direct_shown_.end()) return;  // another program's
  const auto click = shown->second.clicks.find(key);
  if (click == shown->second.clicks.end()) return;
  // These refer into the map entry; the target is copied into a variant before the action runs, so
  // a handler may withdraw this notification.
  const auto& [action, target] = click->second;
  // The same application action as GLib's paths activate.
  g_action_group_activate_action(G_ACTION_GROUP(self->app_), action_name(action),
                                 action_target(action, target));
}

}  // namespace quillora::gtk
