// The names of the window globals through which the program and the page
// script meet. The page script (page-script/) defines the functions; the
// program defines the window kind and the bridge and calls the functions.
// Renaming one means renaming it on both sides.
#pragma once

#include <string>
#include <string_view>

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

// A call of the page script's function `name` with `arguments` (script text),
// doing nothing in a page where the page script has not defined it.
inline std::string call_if_defined(std::string_view name, std::string_view arguments) {
  const std::string global = "window." + std::string(name);
  return global + " && " + global + "(" + std::string(arguments) + ")";
}

}  // namespace quillora::page_globals
