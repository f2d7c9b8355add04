#include "shell/gtk/notification_server.h"

#include <cstring>

namespace quillora::gtk {
namespace {

constexpr int kTimeoutMs = 1000;

GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* args, const char* reply_type) {
  return g_dbus_connection_call_sync(bus, name, path, interface, method, args,
                                     G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                     kTimeoutMs, nullptr, nullptr);
}

}  // namespace

bool body_read_as_markup(GApplication* app) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (!bus) return false;
  // GLib prefers org.gtk.Notifications whenever that name has an owner; its
  // body is plain text.
  g_autoptr(GVariant) owned =
      call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
           "NameHasOwner", g_variant_new("(s)", "org.gtk.Notifications"), "(b)");
  gboolean gtk_server = FALSE;
  if (owned) g_variant_get(owned, "(b)", &gtk_server);
  if (gtk_server) return false;

  g_autoptr(GVariant) reply =
      call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
           "org.freedesktop.Notifications", "GetCapabilities", nullptr, "(as)");
  if (!reply) return false;
  g_autoptr(GVariantIter) capabilities = nullptr;
  g_variant_get(reply, "(as)", &capabilities);
  const char* capability = nullptr;
  while (g_variant_iter_next(capabilities, "&s", &capability)) {
    if (std::strcmp(capability, "body-markup") == 0) return true;
  }
  return false;
}

}  // namespace quillora::gtk
