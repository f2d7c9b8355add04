// What the desktop's notification server does with a notification's body.
#pragma once

#include <gio/gio.h>

namespace quillora::gtk {

// True when GLib will deliver the application's notifications to an
// org.freedesktop.Notifications server, which reads the body as markup:
// servers with "body-markup" interpret its tags and entities, and the others
// are to filter the tags out (dunst's default strips them and still decodes
// the entities). False for org.gtk.Notifications, whose body is plain text.
bool body_read_as_markup(GApplication* app);

}  // namespace quillora::gtk
