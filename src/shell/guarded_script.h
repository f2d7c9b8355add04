// Scripts for a web view, guarded inside the page itself. A script added
// to run at each document's creation may run in every frame and in the
// page's own world; a script evaluated in a view may reach a document other
// than the one it was meant for (one that committed after the program
// looked). Each carries its own check, made by the page when it runs,
// through properties no page script can replace. The same for every back end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora::shell {

// `script` run only in the top-level frame.
std::string top_frame_script(std::string_view script);

// `script` run only in a top-level document of `origin` (scheme, host and
// port, as `location.origin` serialises it).
std::string origin_guarded_script(std::string_view origin, std::string_view script);

// `script` run only in a top-level document of `origin` that has no opener:
// the bridge exists in the service's own documents and nowhere else, so a
// foreign page, a frame or a page-opened pop-up cannot even tell that there
// is one. At document start no page script has run yet. An empty `origin`
// runs it nowhere.
std::string only_in_documents_of(std::string_view origin, std::string_view script);

// The origin a top-level document at `address` has in its page, as the web
// engines serialise `location.origin` for a scheme with a host:
// scheme://host[:port], the scheme's default port left out (a blob:
// address has its inner http(s) address's). Also for a scheme that is not
// special, such as the local asset origin's, which the URL standard's own
// serialisation would call opaque. nullopt without a host (about:, data:,
// file:): no page of ours has such an origin.
std::optional<std::string> document_origin(std::string_view address);

// `script` guarded to the origin of the document at `document_address`;
// nullopt when there is no such document or it has no origin of its own.
std::optional<std::string> script_for_document(std::string_view document_address,
                                               std::string_view script);

}  // namespace quillora::shell
