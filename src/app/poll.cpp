#include "app/poll.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "url/url.h"

namespace quillora {

void poll_cycle(shell::Shell& shell, std::string_view service_host) {
  // One task on the UI thread reads the address and evaluates the call, so
  // the page that is asked is the page that was checked, and the poll thread
  // never waits for the UI thread.
  shell.post([&shell, host = std::string(service_host)] {
    const auto address = shell.url_of("main");
    if (!address) return;
    const auto u = url::parse(*address);
    if (!u || !u->has_host() || u->host != host) return;
    if (const auto main = shell.find_window("main")) main->evaluate_script(kPollCall);
  });
}

void run_poll_loop(shell::Shell& shell, std::string service_host, const Sleeper& sleep,
                   std::chrono::milliseconds pause) {
  if (!sleep(kPollInitialDelay)) return;
  do {
    poll_cycle(shell, service_host);
  } while (sleep(pause));
}

shell::Expected<std::jthread> start_poll_thread(shell::Shell& shell, std::string service_host,
                                                std::chrono::milliseconds pause) {
  try {
    return std::jthread([&shell, host = std::move(service_host), pause](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any wake;
      run_poll_loop(
          shell, host,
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
