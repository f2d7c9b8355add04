// Which page speaks for the service: only a document that one of the
// program's windows committed at the service origin itself (scheme, host
// and port). Its host name on another port or scheme, a subdomain, or an
// address whose document has not committed yet are someone else's, and get
// nothing meant for the service: the poll call, candidates' names and
// texts, download notices.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "url/url.h"

namespace quillora {

// True when `committed`, the address a window's top-level document committed
// with, is at `service_origin`. nullopt (no document yet) is never the
// service's.
bool is_service_document(std::string_view service_origin,
                         const std::optional<std::string>& committed);

// The same for the document `window` shows now.
bool shows_service_document(const shell::Window& window, std::string_view service_origin);

}  // namespace quillora
