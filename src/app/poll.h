// The inbox poll clock: a background thread that every 20 seconds asks the
// main window's page to poll the inbox, while that page is the service's document.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/page_globals.h"
#include "shell/shell.h"

namespace quillora {

inline const std::string kPollCall = page_globals::call_if_defined(page_globals::kPoll, "");
inline constexpr std::chrono::seconds kPollInitialDelay{5};
inline constexpr std::chrono::seconds kPollPause{20};

// Waits for the given time; false when the loop is asked to stop instead.
using Sleeper = std::function<bool(std::chrono::milliseconds)>;

// One cycle, from the poll thread: posts to the UI thread a task that
// evaluates the poll call in the main window when its document is the
// service's (is_service_document with `service_origin`). Every failure is
// dropped.
void poll_cycle(shell::Shell& shell, std::string_view service_origin);

// Sleeps 5 s, then runs a cycle and sleeps `pause` (20 s), until a sleep is
// cut short by a request to stop.
void run_poll_loop(shell::Shell& shell, std::string service_origin, const Sleeper& sleep,
                   std::chrono::milliseconds pause = kPollPause);

// Starts run_poll_loop on its own thread; destroying (or stopping) the thread
// ends the loop at once and joins it. The error when it cannot be started.
// `shell` must outlive the thread.
shell::Expected<std::jthread> start_poll_thread(shell::Shell& shell, std::string service_origin,
                                                std::chrono::milliseconds pause = kPollPause);

}  // namespace quillora
