// A content security policy as a list of directives, to which sources are
// added per response (nonces, hash-sources).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillora {

class ContentPolicy {
 public:
  // Parses "name source source; name source; …".
  explicit ContentPolicy(std::string_view text);

  // Appends `sources` to the directive `name` (created when absent), adding
  // 'self' first when the directive lacks it. No change when `sources` is empty.
  void add_sources(std::string_view name, const std::vector<std::string>& sources);

  // The directives joined with "; ".
  std::string text() const;

 private:
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives_;
};

}  // namespace quillora
