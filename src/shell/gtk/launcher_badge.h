// The unread badge on the application's launcher icon: docks and task bars
// (KDE Plasma, Ubuntu's dock, Dash to Dock, Plank) listen on the session bus
// for the launcher-entry "Update" signal naming the application's desktop
// entry, and show its count.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

namespace quillora::gtk {

// Broadcasts the count for `<app_id>.desktop`; 0 hides the badge. false when
// there is no session bus.
bool send_launcher_count(GApplication* app, const std::string& app_id, std::uint32_t count);

}  // namespace quillora::gtk
