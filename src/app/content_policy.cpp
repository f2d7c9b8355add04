/*
 * Splits a policy text into directives, lets sources be appended to them, and joins them again in
 * their original order. Surplus whitespace and empty directives are lost on the way, so " a  b;; c
 * " comes back as "a b; c".
 */
#include "app/content_policy.h"

#include <algorithm>

namespace quillora {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

ContentPolicy::ContentPolicy(std::string_view text) {
  while (!text.empty()) {
    // Without a further ';' find returns npos, and the minimum makes the rest of the text the last
    // directive.
    const size_t end = std::min(text.find(';'), text.size());
    auto parts = words(text.substr(0, end));
    if (!parts.empty()) {
      Directive d{std::move(parts.front()), {}};
      d.sources.assign(std::make_move_iterator(parts.begin() + 1),
                       std::make_move_iterator(parts.end()));
      directives_.push_back(std::move(d));
    }
    // Skips the ';' too, but never past the end, which remove_prefix does not allow.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

void ContentPolicy::add_sources(std::string_view name, const std::vector<std::string>& sources) {
  if (sources.empty()) return;
  auto it = std::find_if(directives_.begin(), directives_.end(),
                         [&](const Directive& d) { return d.name == name; });
  if (it == directives_.end()) it = directives_.insert(directives_.end(), {std::string(name), {}});
  // A directive just created has no sources, so it gets 'self' here as well. Sources already
  // present are not filtered out below: adding one twice lists it twice.
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end())
    it->sources.emplace_back("'self'");
  it->sources.insert(it->sources.end(), sources.begin(), sources.end());
}

std::string ContentPolicy::text() const {
  std::string out;
  for (const auto& d : directives_) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

}  // namespace quillora
