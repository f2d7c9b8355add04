// What the program's processes take from the environment, settled once at
// start: the web processes' sandbox cannot be switched off from outside, and
// the caches that libraries keep under the user's cache folder (fonts,
// shaders, media plug-ins) go to a folder of the program's own, the only part
// of that folder the web processes' sandbox then shows them. The programs the
// system's handlers start get the user's environment back.
#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/shell.h"

namespace quillora::gtk {

// First thing in the program, while it has one thread and before GLib has
// read its folders from the environment. Fails when GLib had already read
// them, since the sandbox would then show the whole user's cache folder.
shell::Expected<void> settle_process_environment(const std::string& app_id);

// The user's cache folder as found at start; the program's own cache folder
// is `<user cache folder>/<app id>`.
const std::string& user_cache_folder();

// The cache folder of the program's processes, below the program's own.
const std::string& process_cache_folder();

// A launch context (owned by the caller) for handing something to the
// system's handlers, with the user's own cache folder setting.
GAppLaunchContext* new_user_launch_context();

}  // namespace quillora::gtk
