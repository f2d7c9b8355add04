#include "app/page_permissions.h"

namespace quillora {

bool grant_permission(shell::PagePermission asked, bool service_document) {
  // A foreign page with the whole screen can pass for anything, the
  // service's login included.
  return asked == shell::PagePermission::kFullscreen && service_document;
}

}  // namespace quillora
