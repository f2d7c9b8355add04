// A click on one of our notifications activates the application, on both
// desktop paths. Through org.gtk.Notifications the desktop activates the
// application itself; a freedesktop notification server only offers a click
// when the notification carries a default action, so every notification
// names the application action "activate", which does the same.
#pragma once

#include <gio/gio.h>

namespace quillora::gtk {

// The action's detailed name, to set as a notification's default action.
inline constexpr const char* kActivateActionName = "app.activate";

// Adds the "activate" action to the application for as long as it lives.
class NotificationClick {
 public:
  explicit NotificationClick(GApplication* app);
  ~NotificationClick();
  NotificationClick(const NotificationClick&) = delete;
  NotificationClick& operator=(const NotificationClick&) = delete;

 private:
  GApplication* app_;
  GSimpleAction* action_;
};

}  // namespace quillora::gtk
