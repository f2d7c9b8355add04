// A click on one of our notifications, or on one of its buttons, reaches the
// application as one of its actions, on every desktop path: through
// org.gtk.Notifications the desktop activates the action by name with the
// notification's target; GLib's own org.freedesktop.Notifications path and
// our direct one (notification_sender.h) do the same when the server reports
// the click. "activate" activates the application; the others hand the
// action and its target text to the rules.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/gtk/signal_connections.h"
#include "shell/shell.h"

namespace quillora::gtk {

// The action's name in the application's action group ("open-conversation").
const char* action_name(shell::NotificationAction action);
// Whether the action is given a target (a string); "activate" and the list are not.
bool action_takes_target(shell::NotificationAction action);
// The action of that name, if it is one of ours.
std::optional<shell::NotificationAction> action_named(std::string_view name);

// Adds the notification actions to the application for as long as it lives.
class NotificationClick {
 public:
  using Handler = std::function<void(shell::NotificationAction, std::string_view target)>;
  NotificationClick(GApplication* app, Handler handler);
  ~NotificationClick();
  NotificationClick(const NotificationClick&) = delete;
  NotificationClick& operator=(const NotificationClick&) = delete;

 private:
  static void on_action(GSimpleAction* action, GVariant* parameter, gpointer self);

  GApplication* app_;
  Handler handler_;
  std::vector<GSimpleAction*> actions_;
  SignalConnections signals_;
};

}  // namespace quillora::gtk
