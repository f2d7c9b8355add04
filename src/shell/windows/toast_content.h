// What a toast says and what a click on it sends back, as plain text: the
// toast's XML document and the activation arguments of its body and buttons.
// Plain C++ without the platform's headers, so that the unit tests check it
// on every build machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::shell::windows {

// Every toast of the program is in this one group; its tag is the
// notification's tag (the conversation), so a newer toast with the same tag
// replaces the older one and withdrawal removes it by tag and group.
inline constexpr std::string_view kToastGroup = "quillora";

// The arguments a click carries back: the action's name, and for actions
// with a target a colon and the target ("open-conversation:42").
std::string activation_arguments(NotificationAction action, std::string_view target);

struct Activation {
  NotificationAction action = NotificationAction::kActivate;
  std::string target;  // a positive decimal number, or empty for actions without one
  bool operator==(const Activation&) const = default;
};

// The arguments of a click, decoded strictly: one of our action names, and
// for the actions that take one a positive decimal number without sign,
// leading zero or spaces that fits in 63 bits; anything else is nullopt, so
// a forged toast can ask for nothing but what our own toasts ask for.
std::optional<Activation> decode_activation(std::string_view arguments);

// The toast's XML document (UTF-8): title and body as two texts, the click's
// arguments on the toast, each button as an action with its own arguments.
// Every text and attribute value is escaped and stripped of the characters
// XML cannot carry, so a candidate's name is only ever shown as text.
std::string toast_xml(const Notification& notification);

// `text` as XML character data or attribute value: the five markup
// characters as entities; control characters XML 1.0 forbids, and bytes that
// are not UTF-8, dropped.
std::string escape_xml(std::string_view text);

}  // namespace quillora::shell::windows
