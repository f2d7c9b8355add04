#include "app/mail_address.h"

#include <array>
#include <string_view>

#include "url/percent_encoding.h"

namespace quillora {
namespace {

// The fields a mail program fills in for the user to see and edit.
constexpr std::array<std::string_view, 4> kKeptFields = {"subject", "body", "cc", "bcc"};

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool kept(std::string_view name) {
  for (const auto field : kKeptFields)
    if (name == field) return true;
  return false;
}

}  // namespace

std::string mail_address_for_system(const url::Url& mail) {
  // The recipients as parsed, whatever form the address has.
  url::Url recipients = mail;
  recipients.query.reset();
  recipients.fragment.reset();
  std::string out = recipients.href();
  if (!mail.query) return out;
  char separator = '?';
  std::string_view rest = *mail.query;
  for (;;) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    // A "+" is itself in a mail address, not a space: no form decoding.
    const std::string name = ascii_lower(url::detail::percent_decode(pair.substr(0, eq)));
    if (eq != std::string_view::npos && kept(name)) {
      out += separator;
      separator = '&';
      out += name + "=" + url::percent_encode(url::detail::percent_decode(pair.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

std::string address_for_system(const url::Url& address) {
  return address.scheme == "mailto" ? mail_address_for_system(address) : address.href();
}

}  // namespace quillora
