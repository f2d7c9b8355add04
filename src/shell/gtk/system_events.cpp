/*
 * Turns a network change and a wake from sleep into `system_event` calls on the shell's delegate,
 * or into nothing while there is no delegate. The network monitor is connected in the constructor,
 * but the sleep signal needs a second step: the bus is requested asynchronously and subscribed to
 * once it answers. The callbacks carry a raw pointer to the object, so the destructor has to cut
 * off each of these paths.
 */
#include "shell/gtk/system_events.h"

#include "shell/gtk/gtk_shell.h"

namespace quillora::gtk {

SystemEvents::SystemEvents(GtkShell& shell)
    : shell_(shell),
      monitor_(G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()))),
      cancellable_(g_cancellable_new()) {
  signals_.connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_, on_system_bus, this);
}

SystemEvents::~SystemEvents() {
  // A bus still being reached answers with "cancelled" and touches nothing.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  // Null if the bus never answered; the subscription is made in the same callback that sets this,
  // so there is nothing to unsubscribe either.
  if (system_bus_) {
    g_dbus_connection_signal_unsubscribe(system_bus_, sleep_subscription_);
    g_object_unref(system_bus_);
  }
  signals_.disconnect_all();
  g_object_unref(monitor_);
}

void SystemEvents::on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
  if (!available) return;
  auto& shell = static_cast<SystemEvents*>(self)->shell_;
  if (auto* delegate = shell.delegate())
    delegate->system_event(shell::SystemEvent::kNetworkChanged);
}

void SystemEvents::on_system_bus(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) return;  // no system bus (or cancelled): no wake reports
  // `data` is touched only after the check above, because a cancelled request can answer when the
  // object is already destroyed. The reference that came with `bus` is kept until the destructor.
  auto* self = static_cast<SystemEvents*>(data);
  self->system_bus_ = bus;
  self->sleep_subscription_ = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_prepare_for_sleep, self,
      nullptr);
}

void SystemEvents::on_prepare_for_sleep(GDBusConnection*, const char*, const char*, const char*,
                                        const char*, GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean going_to_sleep = TRUE;
  g_variant_get(parameters, "(b)", &going_to_sleep);
  // logind sends true before the sleep and false after it, so only false counts as a wake.
  if (going_to_sleep) return;
  auto& shell = static_cast<SystemEvents*>(data)->shell_;
  if (auto* delegate = shell.delegate()) delegate->system_event(shell::SystemEvent::kWoke);
}

}  // namespace quillora::gtk
