// What the desktop's notification server does with a notification's body.
#pragma once

#include <gio/gio.h>

namespace quillora::gtk {

// True when GLib will deliver the application's notifications to an
// org.freedesktop.Notifications server that announces "body-markup", which
// interprets tags and entities in the body. False when it cannot be told.
bool body_read_as_markup(GApplication* app);

}  // namespace quillora::gtk
