// The basic URL parser: a state machine over the input's code points.
#include <cstddef>

#include "url/code_points.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/special_schemes.h"
#include "url/url.h"

namespace quillora::url {
namespace {

using detail::append_percent_encoded;
using detail::EncodeSet;

constexpr char32_t kEof = 0xFFFFFFFF;  // not a code point: the end of the input

// The states of the basic URL parser, each with its section of the URL Standard.
enum class State {
  kSchemeStart,                 // https://url.spec.whatwg.org/#scheme-start-state
  kScheme,                      // https://url.spec.whatwg.org/#scheme-state
  kNoScheme,                    // https://url.spec.whatwg.org/#no-scheme-state
  kSpecialRelativeOrAuthority,  // https://url.spec.whatwg.org/#special-relative-or-authority-state
  kPathOrAuthority,             // https://url.spec.whatwg.org/#path-or-authority-state
  kRelative,                    // https://url.spec.whatwg.org/#relative-state
  kRelativeSlash,               // https://url.spec.whatwg.org/#relative-slash-state
  kSpecialAuthoritySlashes,     // https://url.spec.whatwg.org/#special-authority-slashes-state
  kSpecialAuthorityIgnoreSlashes,  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
  kAuthority,                      // https://url.spec.whatwg.org/#authority-state
  kHost,                           // https://url.spec.whatwg.org/#host-state
  kPort,                           // https://url.spec.whatwg.org/#port-state
  kFile,                           // https://url.spec.whatwg.org/#file-state
  kFileSlash,                      // https://url.spec.whatwg.org/#file-slash-state
  kFileHost,                       // https://url.spec.whatwg.org/#file-host-state
  kPathStart,                      // https://url.spec.whatwg.org/#path-start-state
  kPath,                           // https://url.spec.whatwg.org/#path-state
  kOpaquePath,                     // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
  kQuery,                          // https://url.spec.whatwg.org/#query-state
  kFragment,                       // https://url.spec.whatwg.org/#fragment-state
};

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
bool is_tab_or_newline(char32_t c) { return c == U'\t' || c == U'\n' || c == U'\r'; }

// Leading and trailing C0 controls and spaces go, as do all tabs and newlines.
std::u32string clean_input(std::string_view bytes) {
  std::u32string input = detail::decode_utf8(bytes);
  // The end is trimmed first and begin stops at it, so an input of blanks alone becomes empty.
  std::size_t end = input.size();
  while (end > 0 && is_c0_control_or_space(input[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && is_c0_control_or_space(input[begin])) ++begin;
  std::size_t out = 0;
  for (std::size_t i = begin; i < end; ++i) {
    // Compacts in place: out never gets ahead of i, so no unread code point is overwritten.
    // "ht\ntp" becomes "http".
    if (!is_tab_or_newline(input[i])) input[out++] = input[i];
  }
  input.resize(out);
  return input;
}

bool is_windows_drive_letter(std::u32string_view s) {
  return s.size() == 2 && detail::is_ascii_alpha(s[0]) && (s[1] == U':' || s[1] == U'|');
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && detail::is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// The letter pair must be a whole segment: "C:/x" and "C|" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::u32string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  return s.size() == 2 || s[2] == U'/' || s[2] == U'\\' || s[2] == U'?' || s[2] == U'#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (detail::ascii_lower(static_cast<unsigned char>(a[i])) !=
        detail::ascii_lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Path segments keep the escapes they were written with, so an encoded dot has to be recognized
// here in either case.
bool is_single_dot_segment(std::string_view s) {
  return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
         equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

// Drops the last segment for "..". A file URL keeps a lone drive letter, so ".." after "C:" has no
// effect, and an empty path stays empty.
void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

void copy_authority(Url& url, const Url& base) {
  url.username = base.username;
  url.password = base.password;
  url.host_kind = base.host_kind;
  url.host = base.host;
  url.port = base.port;
}

void set_host(Url& url, const detail::ParsedHost& host) {
  url.host_kind = host.kind;
  url.host = host.serialized;
}

// Holds the state machine for one parse. Each round loads c_ from p_, runs the current state and
// advances p_; a state picks its successor with go() and may move p_ to skip or reread input. The
// base is only pointed to and must outlive the parser. run() moves url_ out, so an object serves
// for a single run.
class Parser {
 public:
  Parser(std::string_view input, const Url* base) : input_(clean_input(input)), base_(base) {}

  std::optional<Url> run() {
    const auto size = static_cast<std::ptrdiff_t>(input_.size());
    for (;; ++p_) {
      c_ = p_ >= 0 && p_ < size ? input_[static_cast<std::size_t>(p_)] : kEof;
      if (!step()) return std::nullopt;
      if (p_ >= size) break;
    }
    return std::move(url_);
  }

 private:
  // The text after the current code point, empty when p_ is on the last one or at the end.
  std::u32string_view remaining() const {
    const auto next = static_cast<std::size_t>(p_ + 1);
    return next < input_.size() ? std::u32string_view(input_).substr(next) : std::u32string_view();
  }
  bool remaining_starts_with(char32_t c) const {
    const auto rest = remaining();
    return !rest.empty() && rest.front() == c;
  }
  // Includes the current code point. p_ must lie between 0 and the input size, which holds while a
  // state is running before it moves p_.
  std::u32string_view from_pointer() const {
    return std::u32string_view(input_).substr(static_cast<std::size_t>(p_));
  }
  bool special() const { return special_; }
  // The only place that writes url_.scheme, so special_ cannot fall out of step with it.
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = detail::is_special_scheme(url_.scheme);
  }
  // "/", and "\" in special URLs, end a path segment or an authority.
  bool is_slash() const { return c_ == U'/' || (special() && c_ == U'\\'); }
  // Cancels the increment in run(), so the next state sees the same code point. c_ itself does not
  // change until then.
  void reprocess() { --p_; }
  void go(State state) { state_ = state; }

  void start_query() {
    // Creates an empty query, replacing one copied from the base, so that "?" with nothing after
    // it differs from having no query.
    url_.query.emplace();
    go(State::kQuery);
  }
  void start_fragment() {
    url_.fragment.emplace();
    go(State::kFragment);
  }

  // Runs the current state on c_; false means failure.
  bool step() {
    switch (state_) {
      case State::kSchemeStart:
        return scheme_start();
      case State::kScheme:
        return scheme();
      case State::kNoScheme:
        return no_scheme();
      case State::kSpecialRelativeOrAuthority:
        // The scheme equals that of the base. Only two slashes start a new authority; "http:foo"
        // and "http:/foo" are resolved against an http base.
        if (c_ == U'/' && remaining_starts_with(U'/')) {
          go(State::kSpecialAuthorityIgnoreSlashes);
          ++p_;
        } else {
          go(State::kRelative);
          reprocess();
        }
        return true;
      case State::kPathOrAuthority:
        if (c_ == U'/') {
          go(State::kAuthority);
        } else {
          go(State::kPath);
          reprocess();
        }
        return true;
      case State::kRelative:
        return relative();
      case State::kRelativeSlash:
        return relative_slash();
      case State::kSpecialAuthoritySlashes:
        go(State::kSpecialAuthorityIgnoreSlashes);
        if (c_ == U'/' && remaining_starts_with(U'/')) {
          ++p_;
        } else {
          reprocess();
        }
        return true;
      case State::kSpecialAuthorityIgnoreSlashes:
        // Swallows a run of slashes and backslashes of any length before the authority.
        if (c_ != U'/' && c_ != U'\\') {
          go(State::kAuthority);
          reprocess();
        }
        return true;
      case State::kAuthority:
        return authority();
      case State::kHost:
        return host();
      case State::kPort:
        return port();
      case State::kFile:
        return file();
      case State::kFileSlash:
        return file_slash();
      case State::kFileHost:
        return file_host();
      case State::kPathStart:
        return path_start();
      case State::kPath:
        return path();
      case State::kOpaquePath:
        return opaque_path();
      case State::kQuery:
        if (c_ == U'#') {
          start_fragment();
        } else if (c_ != kEof) {
          append_percent_encoded(*url_.query, c_,
                                 special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        return true;
      case State::kFragment:
        if (c_ != kEof) append_percent_encoded(*url_.fragment, c_, EncodeSet::kFragment);
        return true;
    }
    return false;
  }

  // https://url.spec.whatwg.org/#scheme-start-state
  bool scheme_start() {
    if (detail::is_ascii_alpha(c_)) {
      // Lower-casing while collecting lets the later scheme comparisons be exact, so "FILE:" is
      // matched as "file".
      buffer_.push_back(detail::ascii_lower(c_));
      go(State::kScheme);
    } else {
      go(State::kNoScheme);
      reprocess();
    }
    return true;
  }

  // https://url.spec.whatwg.org/#scheme-state
  bool scheme() {
    if (detail::is_ascii_alphanumeric(c_) || c_ == U'+' || c_ == U'-' || c_ == U'.') {
      buffer_.push_back(detail::ascii_lower(c_));
      return true;
    }
    if (c_ != U':') {
      // Not a scheme after all: read the input again from its start.
      buffer_.clear();
      go(State::kNoScheme);
      // The increment in run() brings this to 0. "foo/bar" is collected as a scheme up to the
      // slash and then read afresh as a relative reference.
      p_ = -1;
      return true;
    }
    set_scheme(detail::encode_utf8(buffer_));
    buffer_.clear();
    // Checked before the special schemes, because file URLs take their own route whether or not
    // there is a base.
    if (url_.scheme == "file") {
      go(State::kFile);
    } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
      go(State::kSpecialRelativeOrAuthority);
    } else if (special()) {
      go(State::kSpecialAuthoritySlashes);
    } else if (remaining_starts_with(U'/')) {
      go(State::kPathOrAuthority);
      ++p_;
    } else {
      url_.has_opaque_path = true;
      // An opaque path is one string in path[0]; opaque_path() appends to it and needs it to
      // exist.
      url_.path = {std::string()};
      go(State::kOpaquePath);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#no-scheme-state
  bool no_scheme() {
    // Without a scheme a base is required, and one with an opaque path accepts only a fragment:
    // against "mailto:x", "#f" parses and "y" fails.
    if (base_ == nullptr || (base_->has_opaque_path && c_ != U'#')) return false;
    if (base_->has_opaque_path) {
      set_scheme(base_->scheme);
      url_.has_opaque_path = true;
      url_.path = base_->path;
      url_.query = base_->query;
      start_fragment();
    } else {
      // A file base needs file(), which knows about drive letters.
      go(base_->scheme != "file" ? State::kRelative : State::kFile);
      reprocess();
    }
    return true;
  }

  // https://url.spec.whatwg.org/#relative-state
  bool relative() {
    // Must come before is_slash(), which accepts a backslash only once special_ is set.
    set_scheme(base_->scheme);
    if (is_slash()) {
      go(State::kRelativeSlash);
      return true;
    }
    copy_authority(url_, *base_);
    url_.path = base_->path;
    // An empty input stops after these copies and yields the base without its fragment.
    url_.query = base_->query;
    if (c_ == U'?') {
      start_query();
    } else if (c_ == U'#') {
      start_fragment();
    } else if (c_ != kEof) {
      url_.query.reset();
      // Drops the last segment of the base path, so "c" against "/a/b" becomes "/a/c".
      shorten_path(url_);
      go(State::kPath);
      reprocess();
    }
    return true;
  }

  // https://url.spec.whatwg.org/#relative-slash-state
  bool relative_slash() {
    if (special() && (c_ == U'/' || c_ == U'\\')) {
      go(State::kSpecialAuthorityIgnoreSlashes);
    } else if (c_ == U'/') {
      go(State::kAuthority);
    } else {
      // A single slash keeps the authority of the base but not its path; relative() returned
      // before copying one.
      copy_authority(url_, *base_);
      go(State::kPath);
      reprocess();
    }
    return true;
  }

  // https://url.spec.whatwg.org/#authority-state
  bool authority() {
    if (c_ == U'@') {
      // An earlier '@' turned out to belong to the credentials, so it is put back in encoded form:
      // "a@b@h" gives the user name "a%40b" and the host "h".
      if (at_sign_seen_) buffer_.insert(0, U"%40");
      at_sign_seen_ = true;
      for (char32_t code_point : buffer_) {
        // Only the first colon separates the user name from the password. The flag outlives this
        // loop, so text collected before a later '@' is still added to the password.
        if (code_point == U':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, code_point,
                               EncodeSet::kUserinfo);
      }
      buffer_.clear();
      return true;
    }
    if (c_ == kEof || c_ == U'?' || c_ == U'#' || is_slash()) {
      if (at_sign_seen_ && buffer_.empty()) return false;
      p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      go(State::kHost);
      return true;
    }
    buffer_.push_back(c_);
    return true;
  }

  // https://url.spec.whatwg.org/#host-state
  bool host() {
    // Inside brackets a colon is part of an IPv6 address. Elsewhere it starts the port and needs a
    // host before it, in non-special URLs too.
    if (c_ == U':' && !inside_brackets_) {
      if (buffer_.empty()) return false;
      const auto parsed = detail::parse_host(buffer_, !special());
      if (!parsed) return false;
      set_host(url_, *parsed);
      buffer_.clear();
      go(State::kPort);
      return true;
    }
    if (c_ == kEof || c_ == U'?' || c_ == U'#' || is_slash()) {
      reprocess();
      if (special() && buffer_.empty()) return false;
      const auto parsed = detail::parse_host(buffer_, !special());
      if (!parsed) return false;
      set_host(url_, *parsed);
      buffer_.clear();
      go(State::kPathStart);
      return true;
    }
    if (c_ == U'[') inside_brackets_ = true;
    if (c_ == U']') inside_brackets_ = false;
    buffer_.push_back(c_);
    return true;
  }

  // https://url.spec.whatwg.org/#port-state
  bool port() {
    if (detail::is_ascii_digit(c_)) {
      buffer_.push_back(c_);
      return true;
    }
    if (c_ != kEof && c_ != U'?' && c_ != U'#' && !is_slash()) return false;
    if (!buffer_.empty()) {
      std::uint32_t value = 0;
      for (char32_t digit : buffer_) {
        value = value * 10 + static_cast<std::uint32_t>(digit - U'0');
        // Checking after each digit keeps value from wrapping on long input, while leading zeros
        // do no harm: "00080" is 80.
        if (value > 65535) return false;
      }
      const auto number = static_cast<std::uint16_t>(value);
      if (detail::default_port(url_.scheme) == number) {
        url_.port.reset();
      } else {
        url_.port = number;
      }
      buffer_.clear();
    }
    go(State::kPathStart);
    reprocess();
    return true;
  }

  // https://url.spec.whatwg.org/#file-state
  bool file() {
    // Relative input with a file base arrives here without having set a scheme.
    set_scheme("file");
    url_.host_kind = HostKind::kEmpty;
    url_.host.clear();
    if (c_ == U'/' || c_ == U'\\') {
      go(State::kFileSlash);
      return true;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host_kind = base_->host_kind;
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c_ == U'?') {
        start_query();
      } else if (c_ == U'#') {
        start_fragment();
      } else if (c_ != kEof) {
        url_.query.reset();
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path(url_);
        } else {
          url_.path.clear();
        }
        go(State::kPath);
        reprocess();
      }
      return true;
    }
    go(State::kPath);
    reprocess();
    return true;
  }

  // https://url.spec.whatwg.org/#file-slash-state
  bool file_slash() {
    if (c_ == U'/' || c_ == U'\\') {
      go(State::kFileHost);
      return true;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host_kind = base_->host_kind;
      url_.host = base_->host;
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    go(State::kPath);
    reprocess();
    return true;
  }

  // https://url.spec.whatwg.org/#file-host-state
  bool file_host() {
    if (c_ != kEof && c_ != U'/' && c_ != U'\\' && c_ != U'?' && c_ != U'#') {
      buffer_.push_back(c_);
      return true;
    }
    reprocess();
    if (is_windows_drive_letter(buffer_)) {
      // The drive letter quirk: "file://C|/" names a path, not a host.
      path_buffer_ = detail::encode_utf8(buffer_);
      buffer_.clear();
      // path() continues with path_buffer_ as a segment already begun, and changes "C|" to "C:"
      // when it closes it.
      go(State::kPath);
      return true;
    }
    if (buffer_.empty()) {
      url_.host_kind = HostKind::kEmpty;
      url_.host.clear();
      go(State::kPathStart);
      return true;
    }
    auto parsed = detail::parse_host(buffer_, !special());
    if (!parsed) return false;
    if (parsed->serialized == "localhost") parsed = detail::ParsedHost{HostKind::kEmpty, ""};
    set_host(url_, *parsed);
    buffer_.clear();
    go(State::kPathStart);
    return true;
  }

  // https://url.spec.whatwg.org/#path-start-state
  bool path_start() {
    if (special()) {
      go(State::kPath);
      if (c_ != U'/' && c_ != U'\\') reprocess();
    } else if (c_ == U'?') {
      start_query();
    } else if (c_ == U'#') {
      start_fragment();
    } else if (c_ != kEof) {
      go(State::kPath);
      if (c_ != U'/') reprocess();
    }
    return true;
  }

  // https://url.spec.whatwg.org/#path-state
  bool path() {
    if (c_ != kEof && c_ != U'?' && c_ != U'#' && !is_slash()) {
      append_percent_encoded(path_buffer_, c_, EncodeSet::kPath);
      return true;
    }
    const bool slash = is_slash();
    if (is_double_dot_segment(path_buffer_)) {
      shorten_path(url_);
      // A dot segment that ends the path leaves an empty segment for the final slash: "/a/.."
      // becomes "/", and "/a/." becomes "/a/".
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(path_buffer_)) {
      if (!slash) url_.path.emplace_back();
    } else {
      // Only the first segment can be a drive letter; in "/a/C|" the bar is left alone.
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(path_buffer_)) {
        path_buffer_[1] = ':';
      }
      url_.path.push_back(std::move(path_buffer_));
    }
    // Needed on each branch: dot segments are still in the buffer, and a moved-from string has
    // unspecified contents.
    path_buffer_.clear();
    if (c_ == U'?') start_query();
    if (c_ == U'#') start_fragment();
    return true;
  }

  // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
  bool opaque_path() {
    if (c_ == U'?') {
      start_query();
    } else if (c_ == U'#') {
      start_fragment();
    } else if (c_ == U' ') {
      // A space just before the query or fragment is encoded so that it
      // survives when those are later removed.
      const bool before_suffix = remaining_starts_with(U'?') || remaining_starts_with(U'#');
      url_.path[0] += before_suffix ? "%20" : " ";
    } else if (c_ != kEof) {
      append_percent_encoded(url_.path[0], c_, EncodeSet::kC0Control);
    }
    return true;
  }

  // The cleaned text that p_ indexes, not the caller's bytes.
  const std::u32string input_;
  const Url* const base_;
  Url url_;
  State state_ = State::kSchemeStart;
  // Signed, because rereading from the first code point sets it to -1 until run() increments it.
  std::ptrdiff_t p_ = 0;
  char32_t c_ = kEof;
  // Shared by several states in turn, so each one clears it before handing over to the next.
  std::u32string buffer_;    // scheme, authority, host and port text
  std::string path_buffer_;  // the current path segment, percent-encoded
  bool special_ = false;     // whether url_.scheme is special, kept with it
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

std::optional<Url> parse(std::string_view input, const Url* base) {
  return Parser(input, base).run();
}

std::optional<Url> parse(std::string_view input, std::string_view base) {
  // The base is parsed first, and its failure fails the call even when input is absolute. The
  // result lives until the inner parse returns, as the pointer passed to it requires.
  const auto parsed_base = parse(base, nullptr);
  if (!parsed_base) return std::nullopt;
  return parse(input, &*parsed_base);
}

}  // namespace quillora::url
