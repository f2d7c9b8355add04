/*
 * Builds one D-Bus signal from the application id and the count and emits it on the application's
 * own bus connection. Nothing is remembered between calls, so each signal carries the full state
 * of the badge.
 */
#include "shell/gtk/launcher_badge.h"

namespace quillora::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kPathPrefix = "/com/canonical/unity/launcherentry/";

}  // namespace

bool send_launcher_count(GApplication* app, const std::string& app_id, std::uint32_t count) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  if (!bus) return false;  // no session bus: no dock can be listening
  const std::string app_uri = "application://" + app_id + ".desktop";
  // Object paths allow few characters, so the others are escaped: "org.example.App" becomes
  // "org_2eexample_2eApp". The URI above keeps the id as it is.
  g_autofree char* element = g_dbus_escape_object_path(app_id.c_str());
  const std::string path = kPathPrefix + std::string(element);

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // The value is sent as a signed 64-bit integer, which holds every 32-bit count without loss.
  g_variant_builder_add(&properties, "{sv}", "count",
                        g_variant_new_int64(static_cast<gint64>(count)));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
  // A broadcast: every listener gets it, none has to be known.
  return g_dbus_connection_emit_signal(bus, nullptr, path.c_str(), kInterface, "Update",
                                       g_variant_new("(sa{sv})", app_uri.c_str(), &properties),
                                       nullptr);
}

}  // namespace quillora::gtk
