#include "shell/gtk/notification_sender.h"

#include <gio/gdesktopappinfo.h>

#include "app/notification_text.h"
#include "shell/gtk/notification_click.h"
#include "shell/gtk/notification_server.h"

namespace quillora::gtk {
namespace {

constexpr const char* kFreedesktopName = "org.freedesktop.Notifications";
constexpr const char* kFreedesktopPath = "/org/freedesktop/Notifications";
constexpr std::size_t kRememberedIds = 64;

bool name_has_owner(GDBusConnection* bus, const char* name) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      nullptr);
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply, "(b)", &owned);
  return owned;
}

}  // namespace

NotificationSender::NotificationSender(GApplication* app, std::string app_id)
    : app_(G_APPLICATION(g_object_ref(app))),
      app_id_(std::move(app_id)),
      cancellable_(g_cancellable_new()) {}

NotificationSender::~NotificationSender() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  if (bus_) g_object_unref(bus_);
  g_object_unref(app_);
}

bool NotificationSender::send(std::string_view title, std::string_view body) {
  GDBusConnection* bus = g_application_get_dbus_connection(app_);
  if (!bus) return false;
  if (!direct_) direct_ = desktop_would_drop(bus);
  // A candidate's text shows as written, also where the server reads markup.
  if (*direct_) {
    send_freedesktop(bus, title, escape_body_markup(body));
    return true;
  }
  const std::string text =
      body_read_as_markup(app_) ? escape_body_markup(body) : std::string(body);
  g_autoptr(GNotification) notification = g_notification_new(std::string(title).c_str());
  g_notification_set_body(notification, text.c_str());
  // A click activates the application on every kind of notification server.
  g_notification_set_default_action(notification, kActivateActionName);
  // No id: every notification is its own and none replaces another.
  g_application_send_notification(app_, nullptr, notification);
  return true;
}

bool NotificationSender::desktop_would_drop(GDBusConnection* bus) const {
  if (!name_has_owner(bus, "org.gtk.Notifications")) return false;
  g_autoptr(GDesktopAppInfo) entry = g_desktop_app_info_new((app_id_ + ".desktop").c_str());
  return entry == nullptr;
}

void NotificationSender::send_freedesktop(GDBusConnection* bus, std::string_view title,
                                          std::string_view body) {
  if (!subscription_) {
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, kFreedesktopName, kFreedesktopName, "ActionInvoked", kFreedesktopPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", "");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
  const char* name = g_get_application_name();
  g_dbus_connection_call(
      bus, kFreedesktopName, kFreedesktopPath, kFreedesktopName, "Notify",
      g_variant_new("(susssasa{sv}i)", name ? name : "Quillora", 0u, app_id_.c_str(),
                    std::string(title).c_str(), std::string(body).c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) return;  // also when the sender is gone (cancelled)
        auto* self = static_cast<NotificationSender*>(data);
        std::uint32_t id = 0;
        g_variant_get(reply, "(u)", &id);
        if (self->sent_.size() >= kRememberedIds) self->sent_.erase(self->sent_.begin());
        self->sent_.insert(id);
      },
      this);
}

void NotificationSender::on_signal(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant* parameters, gpointer data) {
  auto* self = static_cast<NotificationSender*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  std::uint32_t id = 0;
  const char* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  if (g_strcmp0(action, "default") != 0 || !self->sent_.contains(id)) return;
  g_application_activate(self->app_);
}

}  // namespace quillora::gtk
