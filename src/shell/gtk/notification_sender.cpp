#include "shell/gtk/notification_sender.h"

#include <gio/gdesktopappinfo.h>

#include <memory>

#include "app/notification_text.h"
#include "shell/gtk/notification_click.h"
#include "shell/gtk/notification_server.h"

namespace quillora::gtk {
namespace {

constexpr const char* kFreedesktopName = "org.freedesktop.Notifications";
constexpr const char* kFreedesktopPath = "/org/freedesktop/Notifications";
constexpr std::size_t kRememberedIds = 64;
// The application action a click on a tagged notification activates, with
// the tag as its target.
constexpr const char* kTaggedActionName = "tagged-notification";
constexpr const char* kTaggedIdPrefix = "tagged-";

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

NotificationSender::NotificationSender(GApplication* app, std::string app_id,
                                       std::function<void(const std::string& tag)> on_tagged_click)
    : app_(G_APPLICATION(g_object_ref(app))),
      app_id_(std::move(app_id)),
      on_tagged_click_(std::move(on_tagged_click)),
      tagged_action_(g_simple_action_new(kTaggedActionName, G_VARIANT_TYPE_STRING)),
      cancellable_(g_cancellable_new()) {
  g_signal_connect(tagged_action_, "activate",
                   G_CALLBACK(+[](GSimpleAction*, GVariant* target, gpointer data) {
                     auto* self = static_cast<NotificationSender*>(data);
                     if (target && self->on_tagged_click_)
                       self->on_tagged_click_(g_variant_get_string(target, nullptr));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(tagged_action_));
}

NotificationSender::~NotificationSender() {
  g_action_map_remove_action(G_ACTION_MAP(app_), kTaggedActionName);
  g_signal_handlers_disconnect_by_data(tagged_action_, this);
  g_object_unref(tagged_action_);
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

bool NotificationSender::send_tagged(std::string_view tag, std::string_view title,
                                     std::string_view body) {
  GDBusConnection* bus = g_application_get_dbus_connection(app_);
  if (!bus || tag.empty()) return false;
  if (!direct_) direct_ = desktop_would_drop(bus);
  const std::string tag_text(tag);
  if (*direct_) {
    send_freedesktop(bus, title, escape_body_markup(body), tag_text);
    return true;
  }
  const std::string text =
      body_read_as_markup(app_) ? escape_body_markup(body) : std::string(body);
  g_autoptr(GNotification) notification = g_notification_new(std::string(title).c_str());
  g_notification_set_body(notification, text.c_str());
  g_notification_set_default_action_and_target(
      notification, (std::string("app.") + kTaggedActionName).c_str(), "s", tag_text.c_str());
  g_application_send_notification(app_, (kTaggedIdPrefix + tag_text).c_str(), notification);
  return true;
}

bool NotificationSender::desktop_would_drop(GDBusConnection* bus) const {
  if (!name_has_owner(bus, "org.gtk.Notifications")) return false;
  g_autoptr(GDesktopAppInfo) entry = g_desktop_app_info_new((app_id_ + ".desktop").c_str());
  return entry == nullptr;
}

void NotificationSender::send_freedesktop(GDBusConnection* bus, std::string_view title,
                                          std::string_view body, const std::string& tag) {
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
  const auto replaced = tag.empty() ? tagged_.end() : tagged_.find(tag);
  const std::uint32_t replaces_id = replaced == tagged_.end() ? 0u : replaced->second;
  // Freed by the answer, which always comes (cancelled when the sender goes).
  struct Sent {
    NotificationSender* self;
    std::string tag;
  };
  g_dbus_connection_call(
      bus, kFreedesktopName, kFreedesktopPath, kFreedesktopName, "Notify",
      g_variant_new("(susssasa{sv}i)", name ? name : "Quillora", replaces_id, app_id_.c_str(),
                    std::string(title).c_str(), std::string(body).c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Sent> sent(static_cast<Sent*>(data));
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (!reply) return;  // also when the sender is gone (cancelled)
        auto* self = sent->self;
        std::uint32_t id = 0;
        g_variant_get(reply, "(u)", &id);
        if (!sent->tag.empty()) {
          self->tagged_[sent->tag] = id;
          return;
        }
        if (self->sent_.size() >= kRememberedIds) self->sent_.erase(self->sent_.begin());
        self->sent_.insert(id);
      },
      new Sent{this, tag});
}

void NotificationSender::on_signal(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant* parameters, gpointer data) {
  auto* self = static_cast<NotificationSender*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  std::uint32_t id = 0;
  const char* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  if (g_strcmp0(action, "default") != 0) return;
  for (const auto& [tag, tagged_id] : self->tagged_) {
    if (tagged_id != id) continue;
    if (self->on_tagged_click_) self->on_tagged_click_(tag);
    return;
  }
  if (!self->sent_.contains(id)) return;
  g_application_activate(self->app_);
}

}  // namespace quillora::gtk
