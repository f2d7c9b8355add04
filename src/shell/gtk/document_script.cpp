#include "shell/gtk/document_script.h"

#include "shell/guarded_script.h"

namespace quillora::gtk {

std::optional<std::string> script_for_document(std::string_view document_address,
                                               std::string_view script) {
  // The engine serialises `location.origin` as the shared function does:
  // one answer for both back ends, the local asset origin's included.
  return shell::script_for_document(document_address, script);
}

}  // namespace quillora::gtk
