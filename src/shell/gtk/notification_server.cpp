/*
 * Asks the application's bus, blocking for up to a second, whether org.gtk.Notifications has an
 * owner, and returns the opposite.
 */
#include "shell/gtk/notification_server.h"

namespace quillora::gtk {

bool body_read_as_markup(GApplication* app) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  // Also null until the application is registered.
  if (!bus) return true;
  // GLib prefers org.gtk.Notifications whenever that name has an owner.
  g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.gtk.Notifications"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      1000, nullptr, nullptr);
  // Stays FALSE when the call fails or times out, which then counts as markup.
  gboolean gtk_server = FALSE;
  if (owned) g_variant_get(owned, "(b)", &gtk_server);
  return !gtk_server;
}

}  // namespace quillora::gtk
