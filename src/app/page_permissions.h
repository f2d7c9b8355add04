// What a window's page may have beyond showing itself. The service's pages
// need nothing of the kind (the page script answers their notification
// requests itself), so everything is refused, but the whole screen for the
// service's own document; the pointer is never locked, whoever asks.
#pragma once

#include "shell/shell.h"

namespace quillora {

bool grant_permission(shell::PagePermission asked, bool service_document);

}  // namespace quillora
