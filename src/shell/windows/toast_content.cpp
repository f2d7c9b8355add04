/*
 * Builds the XML of a toast and converts between actions and the argument strings that clicks
 * carry back. One table of names serves both directions, so what activation_arguments writes is
 * what decode_activation looks up. Encoding takes the target as given, while decoding checks it
 * strictly. Every variable text enters the XML through escape_xml, which relies on utf8_length to
 * tell whole characters from stray bytes.
 */
#include "shell/windows/toast_content.h"

#include <array>
#include <limits>

namespace quillora::shell::windows {
namespace {

using Action = NotificationAction;

struct NamedAction {
  Action action;
  std::string_view name;
  bool takes_target;
};

// The names must stay unique, since decoding settles on the first match. takes_target decides both
// whether a colon is written and whether one is required.
constexpr std::array<NamedAction, 6> kActions = {{
    {Action::kActivate, "activate", false},
    {Action::kOpenConversation, "open-conversation", true},
    {Action::kOpenConversationList, "open-conversation-list", false},
    {Action::kOpenFile, "open-file", true},
    {Action::kShowInFolder, "show-in-folder", true},
    {Action::kSignIn, "sign-in", false},
}};

const NamedAction& named(Action action) {
  for (const auto& entry : kActions)
    if (entry.action == action) return entry;
  // An action missing from the table falls back to the first entry, "activate", which carries no
  // target.
  return kActions[0];
}

// Whether `digits` is a positive decimal number below 2^63, written plainly.
bool positive_decimal(std::string_view digits) {
  // Nineteen digits are at most 9999999999999999999, which still fits in 64 unsigned bits, so the
  // loop cannot overflow. The final comparison then rejects 9223372036854775808 and above.
  // Refusing a leading '0' also rules out zero itself.
  if (digits.empty() || digits.size() > 19 || digits.front() == '0') return false;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not
// a well-formed one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t n = 0;
  // The range allowed for the second byte. It narrows after four leads: E0 and F0 to refuse
  // overlong forms, ED to refuse surrogates, F4 to stay within U+10FFFF. ED A0 80, for instance,
  // fails because A0 is above 9F.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which would run past the end on a sequence cut short.
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  // U+FFFE and U+FFFF are not XML characters either.
  if (n == 3 && lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;
  return n;
}

void append_attribute(std::string& xml, std::string_view name, std::string_view value) {
  xml += ' ';
  xml += name;
  xml += "=\"";
  xml += escape_xml(value);
  xml += '"';
}

}  // namespace

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t n = utf8_length(text, i);
    if (n == 0) {
      // Only one byte is dropped, so reading resumes at the next possible character: in E2 82 41
      // the first two bytes go one by one and the 'A' stays.
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // This break leaves the switch without appending, which is how the control character is
        // dropped.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

std::string activation_arguments(Action action, std::string_view target) {
  const NamedAction& entry = named(action);
  std::string arguments(entry.name);
  if (entry.takes_target) {
    arguments += ':';
    arguments += target;
  }
  return arguments;
}

std::optional<Activation> decode_activation(std::string_view arguments) {
  const auto colon = arguments.find(':');
  // Without a colon, find gives npos and substr takes the whole string as the name. "open-file:42"
  // splits at 9 into "open-file" and "42".
  const std::string_view name = arguments.substr(0, colon);
  for (const auto& entry : kActions) {
    if (entry.name != name) continue;
    if (!entry.takes_target) {
      // Even a bare trailing colon, as in "sign-in:", is refused for an action without a target.
      if (colon != std::string_view::npos) return std::nullopt;
      return Activation{entry.action, {}};
    }
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view target = arguments.substr(colon + 1);
    // Later colons stay in the target and fail here, so "open-file:1:2" is refused.
    if (!positive_decimal(target)) return std::nullopt;
    return Activation{entry.action, std::string(target)};
  }
  return std::nullopt;
}

std::string toast_xml(const Notification& notification) {
  std::string xml = "<toast";
  append_attribute(xml, "launch", activation_arguments(notification.action, notification.target));
  append_attribute(xml, "activationType", "foreground");
  xml += "><visual><binding template=\"ToastGeneric\"><text>";
  xml += escape_xml(notification.title);
  xml += "</text>";
  if (!notification.body.empty()) {
    xml += "<text>";
    xml += escape_xml(notification.body);
    xml += "</text>";
  }
  xml += "</binding></visual>";
  if (!notification.buttons.empty()) {
    xml += "<actions>";
    for (const auto& button : notification.buttons) {
      xml += "<action";
      append_attribute(xml, "content", button.label);
      append_attribute(xml, "arguments", activation_arguments(button.action, button.target));
      append_attribute(xml, "activationType", "foreground");
      xml += "/>";
    }
    xml += "</actions>";
  }
  xml += "</toast>";
  return xml;
}

}  // namespace quillora::shell::windows
