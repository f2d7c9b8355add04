/*
 * Escapes character by character, so an ampersand that already starts an entity is escaped too:
 * "&lt;" turns into "&amp;lt;".
 */
#include "shell/gtk/notification_markup.h"

namespace quillora::gtk {

std::string escape_body_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace quillora::gtk
