// While the main window is closed no inbox check runs: every conversation
// window says so in its strip, whose button builds the main window again.
// Every way back to the inbox (a later start of the program, a click on a
// notification that needs main) goes through reopen_main.
#pragma once

#include <string_view>

#include "app/window_kinds.h"
#include "shell/shell.h"

namespace quillora {

inline constexpr std::string_view kInboxClosedText =
    "El buzón está cerrado: no recibirás avisos nuevos";
inline constexpr std::string_view kReopenInboxButton = "Abrir el buzón";

// Brings the main window to the front, building it first when it is closed
// (on the start page, as at start); the strips go. The inbox check finds
// it again by its label. The window shell's error when it cannot be built.
shell::Expected<void> reopen_main(const WindowContextPtr& context);

// The main window has closed: every open window shows the strip.
void inbox_closed(const WindowContextPtr& context);

// A window opened while the main window is closed shows the strip too.
void tell_if_inbox_closed(const WindowContextPtr& context, shell::Window& window);

}  // namespace quillora
