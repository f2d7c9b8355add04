// The one web context shared by every window: a persistent profile (cookies
// and local storage survive a restart), the local asset origin, and the
// service's certificate when the build trusts one.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/app.h"
#include "shell/shell.h"

namespace quillora::gtk {

// A new context (owned by the caller), or the reason it could not be made.
shell::Expected<WebKitWebContext*> make_web_context(const shell::RunOptions& options);

}  // namespace quillora::gtk
