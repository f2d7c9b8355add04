#include "app/service_document.h"

namespace quillora {

bool is_service_document(std::string_view service_origin,
                         const std::optional<std::string>& committed) {
  if (!committed) return false;
  const auto service = url::parse(service_origin);
  const auto page = url::parse(*committed);
  return service && page && url::same_origin(*service, *page);
}

bool shows_service_document(const shell::Window& window, std::string_view service_origin) {
  return is_service_document(service_origin, window.document_url());
}

}  // namespace quillora
