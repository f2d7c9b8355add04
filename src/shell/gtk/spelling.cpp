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

}  // namespace

void set_up_spelling(WebKitWebContext* context) {
  const auto tag = spanish_dictionary(installed_dictionaries(), user_locales());
  bool loaded = false;
  if (tag) {
    const char* languages[] = {tag->c_str(), nullptr};
    webkit_web_context_set_spell_checking_languages(context, languages);
    // WebKit reports the languages whose dictionaries it could load.
    const char* const* in_use = webkit_web_context_get_spell_checking_languages(context);
    loaded = in_use && *in_use;
  }
  webkit_web_context_set_spell_checking_enabled(context, loaded);
}

}  // namespace quillora::gtk
