#include "shell/gtk/spelling.h"

#include <enchant.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillora::gtk {
namespace {

bool is_spanish(std::string_view tag) {
  return tag == "es" || tag.starts_with("es_") || tag.starts_with("es-");
}

std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> tags;
  EnchantBroker* broker = enchant_broker_init();
  if (!broker) return tags;
  enchant_broker_list_dicts(
      broker,
      [](const char* tag, const char*, const char*, const char*, void* data) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(tag);
      },
      &tags);
  enchant_broker_free(broker);
  return tags;
}

// The user's locale names without codeset or modifier ("es_MX.UTF-8" gives
// "es_MX"), most specific first.
std::vector<std::string> user_locales() {
  std::vector<std::string> locales;
  for (const char* const* name = g_get_language_names(); *name; ++name) {
    std::string locale(*name);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (!locale.empty() && std::find(locales.begin(), locales.end(), locale) == locales.end()) {
      locales.push_back(locale);
    }
  }
  return locales;
}

// Of the installed dictionaries' language tags ("es", "es_ES", "en_US"...),
// the Spanish one to use: the variant of the user's own locale, else plain
// "es", else "es_ES", else the first Spanish variant by name.
std::optional<std::string> spanish_dictionary(const std::vector<std::string>& installed,
                                              const std::vector<std::string>& user_locales) {
  auto has = [&installed](const std::string& tag) {
    return std::find(installed.begin(), installed.end(), tag) != installed.end();
  };
  for (const auto& locale : user_locales) {
    if (is_spanish(locale) && has(locale)) return locale;
  }
  for (const char* tag : {"es", "es_ES"}) {
    if (has(tag)) return std::string(tag);
  }
  std::vector<std::string> spanish;
  std::copy_if(installed.begin(), installed.end(), std::back_inserter(spanish), is_spanish);
  if (spanish.empty()) return std::nullopt;
  return *std::min_element(spanish.begin(), spanish.end());
}

void switch_on_spelling(WebKitWebContext* context) {
#ifdef QUILLORA_TEST_HOOKS
  // The sanitized build's tests: there every allocation of a dictionary's
  // load is traced, which holds the first key press for a minute, and their
  // keys are not about spelling.
  if (g_getenv("QUILLORA_TEST_NO_SPELLING")) return;
#endif
  const auto tag = spanish_dictionary(installed_dictionaries(), user_locales());
  if (!tag) return;
  const char* languages[] = {tag->c_str(), nullptr};
  webkit_web_context_set_spell_checking_languages(context, languages);
  // WebKit reports the languages whose dictionaries it could load.
  const char* const* in_use = webkit_web_context_get_spell_checking_languages(context);
  if (in_use && *in_use) webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace

Spelling::Spelling(WebKitWebContext* context)
    : context_(context), key_press_(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET)) {
  webkit_web_context_set_spell_checking_enabled(context_, FALSE);
  // A hook sees the key before any handler of the view, WebKit's included.
  hook_ = g_signal_add_emission_hook(key_press_, 0, on_key_press, this, nullptr);
}

Spelling::~Spelling() {
  if (hook_) g_signal_remove_emission_hook(key_press_, hook_);
}

gboolean Spelling::on_key_press(GSignalInvocationHint*, guint n_values, const GValue* values,
                                gpointer self) {
  auto* spelling = static_cast<Spelling*>(self);
  if (n_values == 0) return TRUE;
  auto* widget = g_value_get_object(&values[0]);
  if (!WEBKIT_IS_WEB_VIEW(widget) ||
      webkit_web_view_get_context(WEBKIT_WEB_VIEW(widget)) != spelling->context_) {
    return TRUE;  // the find bar's entry, say: keep waiting
  }
  spelling->hook_ = 0;  // returning FALSE removes the hook
  switch_on_spelling(spelling->context_);
  return FALSE;
}

}  // namespace quillora::gtk
