// The URL serializer and the component getters.
#include "url/url.h"

#include "url/special_schemes.h"

namespace quillora::url {

bool Url::is_special() const { return detail::is_special_scheme(scheme); }

bool same_origin(const Url& a, const Url& b) {
  return a.has_host() && b.has_host() && a.scheme == b.scheme && a.host == b.host &&
         a.port == b.port;
}

std::string percent_encode(std::string_view bytes, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    // NUL is escaped even when keep contains it.
    if (unreserved || (c != 0 && keep.find(ch) != std::string_view::npos)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string Url::href() const {
  std::string out = protocol();
  if (has_host()) {
    out += "//";
    // A password without a username is still written, as ":pw@".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host_port();
  } else if (!has_opaque_path && path.size() > 1 && path[0].empty()) {
    // Without it "/." the path "//x" would read back as a host.
    out += "/.";
  }
  out += pathname();
  // Unlike the getters, the serializer keeps an empty query or fragment.
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string Url::origin() const {
  if (scheme == "blob") {
    // A blob URL has the origin of the http(s) URL in its path.
    const auto inner = parse(pathname());
    // The inner scheme is http or https here, so the nested call takes the branch below and goes
    // no deeper.
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
      scheme == "ftp") {
    // host_port() leaves out an absent port, so a default port does not show up in the origin.
    return scheme + "://" + host_port();
  }
  // This includes file, which is a special scheme but has no origin to compare by text.
  return "null";
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_port() const {
  if (!has_host()) return {};
  if (!port) return host;
  return host + ":" + std::to_string(*port);
}

// Each segment brings its own leading slash: {"a", ""} gives "/a/", and an empty list gives "". An
// opaque path is returned without any slash added.
std::string Url::pathname() const {
  if (has_opaque_path) return path.empty() ? std::string() : path[0];
  std::string out;
  for (const std::string& segment : path) {
    out += "/";
    out += segment;
  }
  return out;
}

std::string Url::search() const {
  // A present but empty query gives "" here, though href() still writes its "?".
  if (!query || query->empty()) return {};
  return "?" + *query;
}

std::string Url::hash() const {
  if (!fragment || fragment->empty()) return {};
  return "#" + *fragment;
}

}  // namespace quillora::url
