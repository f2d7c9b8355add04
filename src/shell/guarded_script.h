// Scripts for a web view, guarded inside the page itself. A script added
// to run at each document's creation may run in every frame and in the
// page's own world; a script evaluated in a view may reach a document other
// than the one it was meant for (one that committed after the program
// looked). Each carries its own check, made by the page when it runs,
// through properties no page script can replace. The same for every back end.
#pragma once

#include <string>
#include <string_view>

namespace quillora::shell {

// `script` run only in the top-level frame.
std::string top_frame_script(std::string_view script);

// `script` run only in a top-level document of `origin` (scheme, host and
// port, as `location.origin` serialises it).
std::string origin_guarded_script(std::string_view origin, std::string_view script);

}  // namespace quillora::shell
