// Spell checking of text fields in Spanish. It is switched on only when the
// system has a Spanish dictionary (hunspell's, found through enchant, the
// library WebKit checks spelling with); without one it stays off, rather
// than marking every word as wrong.
#pragma once

#include <webkit2/webkit2.h>

namespace quillora::gtk {

// Switches spell checking on with the Spanish dictionary that suits the
// user's locale best (es_MX for a Mexican locale, else es, else es_ES...), or off.
void set_up_spelling(WebKitWebContext* context);

}  // namespace quillora::gtk
