// A script the program evaluates in a view, guarded to the document it was
// meant for: the one committed when the program asked. Should another
// document of another origin have committed by the time the script runs
// (the engine reports a commit after the page already has it), the script
// does nothing there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora::gtk {

// `script` guarded to the origin of `document_address`, as the engine
// serialises it for `location.origin`; nullopt when there is no document
// yet or its origin is opaque (no page of ours has one).
std::optional<std::string> script_for_document(std::string_view document_address,
                                               std::string_view script);

}  // namespace quillora::gtk
