// The application/x-www-form-urlencoded parser.
#include "url/code_points.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace quillora::url {
namespace {

// "+" means a space; the bytes are then percent-decoded and read as UTF-8,
// malformed sequences becoming U+FFFD.
std::string decode_form_part(std::string_view part) {
  std::string spaced(part);
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  // Plus signs are replaced before percent-decoding, so an escaped plus survives: "a+b%2Bc"
  // becomes "a b+c".
  return detail::encode_utf8(detail::decode_utf8(detail::percent_decode(spaced)));
}

}  // namespace

// Pairs keep their input order, and repeated names stay separate entries.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!input.empty()) {
    const std::size_t amp = input.find('&');
    const std::string_view sequence = input.substr(0, amp);
    input = amp == std::string_view::npos ? std::string_view() : input.substr(amp + 1);
    // Empty pieces, as in "a=1&&b=2", give no pair.
    if (sequence.empty()) continue;
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c", while "a" alone gets an empty value
    // and "=b" an empty name.
    const std::size_t eq = sequence.find('=');
    const std::string_view name = sequence.substr(0, eq);
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : sequence.substr(eq + 1);
    pairs.emplace_back(decode_form_part(name), decode_form_part(value));
  }
  return pairs;
}

}  // namespace quillora::url
