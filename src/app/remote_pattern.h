// The remote pages of the command grant: an origin followed by "/*", that is
// every address with exactly that scheme, host and port, whatever its path,
// query and fragment. Only this one pattern form is understood.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace quillora {

class RemotePattern {
 public:
  // `pattern` must be an http or https origin in its serialized form (lower
  // case, no default port, no user name, path, query or fragment) followed by
  // "/*"; anything else gives nullopt.
  static std::optional<RemotePattern> parse(std::string_view pattern);

  // A user name or password in the address does not change its origin and
  // is not examined, as in the pattern's own wildcard user name and password.
  bool matches(const url::Url& u) const;
  bool matches(std::string_view address) const;  // false when unparsable

 private:
  RemotePattern(std::string scheme, std::string host, std::uint16_t port)
      : scheme_(std::move(scheme)), host_(std::move(host)), port_(port) {}

  std::string scheme_;
  std::string host_;
  std::uint16_t port_;  // the origin's port, its scheme's default when none is written
};

}  // namespace quillora
