// The application assembled over a window shell: the setup step, the
// second-instance handler, the main-window focus handler, the command
// handler and the hooks of pop-ups (their downloads included), each delegating to the
// rule that owns it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/announce.h"
#include "app/settings.h"
#include "shell/app.h"
#include "shell/shell.h"

namespace quillora {

std::unique_ptr<shell::AppDelegate> make_application(shell::Shell& shell, Settings settings);

// Starts the inbox poll over `shell`; the error when it cannot.
// The thread is owned by the application and stopped when it is destroyed.
using PollStarter =
    std::function<shell::Expected<std::jthread>(shell::Shell& shell, std::string service_origin)>;

// The same application with the poll thread's starter and the monotonic
// clock given by the caller (tests).
std::unique_ptr<shell::AppDelegate> make_application(shell::Shell& shell, Settings settings,
                                                     PollStarter start_poll, MonotonicClock now);

}  // namespace quillora
