// Spell checking of text fields in Spanish. It is switched on only when the
// system has a Spanish dictionary (hunspell's, found through enchant, the
// library WebKit checks spelling with); without one it stays off, rather
// than marking every word as wrong.
#pragma once

#include <webkit2/webkit2.h>

namespace quillora::gtk {

// Switches spell checking on, with the Spanish dictionary that suits the
// user's locale best (es_MX for a Mexican locale, else es, else es_ES...),
// at the first key pressed in a web view of `context`: a dictionary takes
// several megabytes, and a user who only reads never needs it. WebKit
// learns of it before it handles that key, so the first word typed is
// checked too. Without a Spanish dictionary, spell checking stays off.
class Spelling {
 public:
  explicit Spelling(WebKitWebContext* context);
  ~Spelling();
  Spelling(const Spelling&) = delete;
  Spelling& operator=(const Spelling&) = delete;

 private:
  static gboolean on_key_press(GSignalInvocationHint* hint, guint n_values, const GValue* values,
                               gpointer self);

  WebKitWebContext* context_;
  guint key_press_ = 0;
  gulong hook_ = 0;  // 0 once the dictionary was looked for
};

}  // namespace quillora::gtk
