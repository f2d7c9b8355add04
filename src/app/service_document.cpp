#include "app/service_document.h"

namespace quillora {

bool same_origin(const url::Url& a, const url::Url& b) {
  return a.has_host() && b.has_host() && a.scheme == b.scheme && a.host == b.host &&
         a.port == b.port;
}

bool is_service_document(std::string_view service_origin,
                         const std::optional<std::string>& committed) {
  if (!committed) return false;
  const auto service = url::parse(service_origin);
  const auto page = url::parse(*committed);
  return service && page && same_origin(*service, *page);
}

bool shows_service_document(const shell::Window& window, std::string_view service_origin) {
  return is_service_document(service_origin, window.document_url());
}

}  // namespace quillora
