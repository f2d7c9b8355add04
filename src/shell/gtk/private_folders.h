// The program's own folders (data, cache, configuration) hold the session's
// cookies, cached inbox pages with candidates' names and messages, and the
// window's geometry: only the user may read them.
#pragma once

#include <string>

#include "shell/shell.h"

namespace quillora::gtk {

// Creates `folder` (and missing parents) or takes the existing one, and
// leaves it a directory of the user's with mode 0700, tightening a looser
// one. Fails with a message for the user when it is not a directory of the
// user's or cannot be made private.
shell::Expected<void> make_private_folder(const std::string& folder);

// The data, cache and configuration folders of the application `app_id`,
// and the cache folder of its processes, each made private as above.
shell::Expected<void> make_private_folders(const std::string& app_id);

}  // namespace quillora::gtk
