// Texts of native notifications as a freedesktop notification server reads
// them. Plain C++, so that the unit tests check it without a display.
#pragma once

#include <string>
#include <string_view>

namespace quillora::gtk {

// `text` for a server that reads the body as markup: "&", "<" and ">" as
// entities, so that it shows exactly `text` and never a link, an image or a
// tag of a candidate's making, whether the server interprets the markup or
// filters it out.
std::string escape_body_markup(std::string_view text);

}  // namespace quillora::gtk
