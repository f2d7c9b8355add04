// The names of the window globals through which the program and the page
// script meet. The page script (page-script/) defines the functions; the
// program defines the window kind and the bridge and calls the functions.
// Renaming one means renaming it on both sides.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quillora::page_globals {

// Set by the program before the page script runs: "main" or "conversation".
inline constexpr std::string_view kWindowKind = "__qlrWin";
// The command bridge, defined by the program in the page's world.
inline constexpr std::string_view kShellBridge = "__shellBridge";
// The page script's entry points that the program calls.
inline constexpr std::string_view kPoll = "__quilloraPoll";      // ()
inline constexpr std::string_view kBanner = "__quilloraBanner";  // (id, name, text)
inline constexpr std::string_view kToast = "__quilloraToast";    // (text, ms)
// The bridge's relay in its private world (a back end's own business).
inline constexpr std::string_view kBridgeSecret = "__quilloraBridgeSecret";
inline constexpr std::string_view kBridgeFlush = "__quilloraBridgeFlush";
// The document events between the page's half of the bridge and a relay.
inline constexpr std::string_view kBridgeRequest = "quillora-bridge-request";
inline constexpr std::string_view kBridgeReply = "quillora-bridge-reply";

// `script` with every "@NAME@" below replaced by its global's name, so that
// a script written as text names the globals from here alone.
inline std::string with_globals(std::string_view script) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"@SHELL_BRIDGE@", kShellBridge}, {"@BRIDGE_SECRET@", kBridgeSecret},
      {"@BRIDGE_FLUSH@", kBridgeFlush}, {"@BRIDGE_REQUEST@", kBridgeRequest},
      {"@BRIDGE_REPLY@", kBridgeReply},
  };
  std::string out(script);
  for (const auto& [placeholder, name] : kNames) {
    for (auto at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + name.size())) {
      out.replace(at, placeholder.size(), name);
    }
  }
  return out;
}

// A call of the page script's function `name` with `arguments` (script text),
// doing nothing in a page where the page script has not defined it.
inline std::string call_if_defined(std::string_view name, std::string_view arguments) {
  const std::string global = "window." + std::string(name);
  return global + " && " + global + "(" + std::string(arguments) + ")";
}

}  // namespace quillora::page_globals
