// What the system tells that may bring an unreachable service back: the
// network changed and is available (GNetworkMonitor), or the machine woke
// from sleep (logind's PrepareForSleep(false) on the system bus; without a
// system bus there is no such report). Each goes to the application delegate.
#pragma once

#include <gio/gio.h>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class GtkShell;

class SystemEvents {
 public:
  explicit SystemEvents(GtkShell& shell);
  ~SystemEvents();
  SystemEvents(const SystemEvents&) = delete;
  SystemEvents& operator=(const SystemEvents&) = delete;

 private:
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static void on_system_bus(GObject*, GAsyncResult* result, gpointer self);
  static void on_prepare_for_sleep(GDBusConnection*, const char*, const char*, const char*,
                                   const char*, GVariant* parameters, gpointer self);

  GtkShell& shell_;
  GNetworkMonitor* monitor_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  GDBusConnection* system_bus_ = nullptr;
  guint sleep_subscription_ = 0;
  SignalConnections signals_;
};

}  // namespace quillora::gtk
