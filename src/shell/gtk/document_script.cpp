#include "shell/gtk/document_script.h"

#include <webkit2/webkit2.h>

#include "shell/guarded_script.h"

namespace quillora::gtk {

std::optional<std::string> script_for_document(std::string_view document_address,
                                               std::string_view script) {
  if (document_address.empty()) return std::nullopt;
  const std::string address(document_address);
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(address.c_str());
  if (!origin) return std::nullopt;
  // about:, data: and the like have no host: their documents' origin is
  // opaque or another document's.
  const bool has_host = webkit_security_origin_get_host(origin) != nullptr;
  g_autofree char* text = has_host ? webkit_security_origin_to_string(origin) : nullptr;
  webkit_security_origin_unref(origin);
  if (!text) return std::nullopt;
  return shell::origin_guarded_script(text, script);
}

}  // namespace quillora::gtk
