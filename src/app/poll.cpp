#include "app/poll.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "app/service_document.h"
#include "app/window_labels.h"

namespace quillora {

void poll_cycle(shell::Shell& shell, std::string_view service_origin) {
  // One task on the UI thread checks the document and evaluates the call,
  // so the page that is asked is the page that was checked, and the poll
  // thread never waits for the UI thread. Another port or scheme of the
  // service host is not the service: its page could define the poll global.
  shell.post([&shell, origin = std::string(service_origin)] {
    const auto main = shell.find_window(kMainLabel);
    if (main && shows_service_document(*main, origin)) main->evaluate_script(kPollCall);
  });
}

void run_poll_loop(shell::Shell& shell, std::string service_origin, const Sleeper& sleep,
                   std::chrono::milliseconds pause) {
  if (!sleep(kPollInitialDelay)) return;
  do {
    poll_cycle(shell, service_origin);
  } while (sleep(pause));
}

shell::Expected<std::jthread> start_poll_thread(shell::Shell& shell, std::string service_origin,
                                                std::chrono::milliseconds pause) {
  try {
    return std::jthread([&shell, origin = std::move(service_origin), pause](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any wake;
      run_poll_loop(
          shell, origin,
          [&](std::chrono::milliseconds length) {
            std::unique_lock lock(mutex);
            // Wakes early only for the stop request.
            wake.wait_for(lock, stop, length, [] { return false; });
            return !stop.stop_requested();
          },
          pause);
    });
  } catch (const std::system_error& e) {
    return shell::Error{std::string("could not start the poll thread: ") + e.what()};
  }
}

}  // namespace quillora
