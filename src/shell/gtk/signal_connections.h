// The signal handlers one object connects, dropped together when it dies
// (or earlier, one instance at a time). An instance may go first: its
// handlers go with it (dispose drops them), and it is forgotten then, so
// nothing is disconnected twice and no dead instance is touched. Needs
// only GObject; UI thread only, as every instance connected to is.
#pragma once

#include <glib-object.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quillora::gtk {

class SignalConnections {
 public:
  SignalConnections() = default;
  ~SignalConnections() { disconnect_all(); }
  // Each instance points back at its owner.
  SignalConnections(const SignalConnections&) = delete;
  SignalConnections& operator=(const SignalConnections&) = delete;

  // g_signal_connect_data without a destroy notify; `instance` is not
  // referenced, only watched.
  void connect(gpointer instance, const char* signal, GCallback callback, gpointer data,
               GConnectFlags flags = static_cast<GConnectFlags>(0)) {
    const gulong id = g_signal_connect_data(instance, signal, callback, data, nullptr, flags);
    if (id == 0) return;  // no such signal: GLib has said so
    watched(G_OBJECT(instance)).handlers.push_back(id);
  }

  // Drops the handlers on `instance`, which must still be alive if it was
  // connected to.
  void disconnect(gpointer instance) {
    const auto found = std::find_if(instances_.begin(), instances_.end(),
                                    [instance](const auto& w) { return w->object == instance; });
    if (found == instances_.end()) return;
    auto dropped = std::move(*found);
    instances_.erase(found);
    drop(*dropped);
  }

  void disconnect_all() {
    // Dropping a handler runs nothing of ours, so the list stays as it is.
    for (const auto& w : instances_) drop(*w);
    instances_.clear();
  }

 private:
  struct Watched {
    SignalConnections* owner;
    GObject* object;
    std::vector<gulong> handlers;
  };

  Watched& watched(GObject* object) {
    for (const auto& w : instances_) {
      if (w->object == object) return *w;
    }
    auto& w = instances_.emplace_back(std::make_unique<Watched>(Watched{this, object, {}}));
    g_object_weak_ref(object, on_gone, w.get());
    return *w;
  }

  static void drop(Watched& w) {
    g_object_weak_unref(w.object, on_gone, &w);
    for (const gulong id : w.handlers) {
      // Disposing an instance (gtk_widget_destroy) drops its handlers while
      // it lives on.
      if (g_signal_handler_is_connected(w.object, id)) g_signal_handler_disconnect(w.object, id);
    }
  }

  // Disposed or finalized: its handlers are gone already.
  static void on_gone(gpointer data, GObject*) {
    auto* w = static_cast<Watched*>(data);
    std::erase_if(w->owner->instances_, [w](const auto& p) { return p.get() == w; });
  }

  std::vector<std::unique_ptr<Watched>> instances_;
};

}  // namespace quillora::gtk
