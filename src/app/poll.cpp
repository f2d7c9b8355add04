#include "app/poll.h"

#include <system_error>
#include <thread>

#include "url/url.h"

namespace quillora {

void poll_cycle(shell::Shell& shell, std::string_view service_host) {
  const auto address = shell.url_of("main");
  if (!address) return;
  const auto u = url::parse(*address);
  if (!u || !u->has_host() || u->host != service_host) return;
  // Window operations belong to the UI thread; the evaluation is queued there.
  shell.post([&shell] {
    if (const auto main = shell.find_window("main")) main->evaluate_script(kPollCall);
  });
}

void run_poll_loop(shell::Shell& shell, std::string service_host, Sleeper sleep) {
  sleep(kPollInitialDelay);
  for (;;) {
    poll_cycle(shell, service_host);
    sleep(kPollPause);
  }
}

shell::Expected<void> start_poll_thread(shell::Shell& shell, std::string service_host) {
  try {
    std::thread([&shell, host = std::move(service_host)] {
      run_poll_loop(shell, host, [](std::chrono::seconds d) { std::this_thread::sleep_for(d); });
    }).detach();
  } catch (const std::system_error& e) {
    return shell::Error{std::string("could not start the poll thread: ") + e.what()};
  }
  return {};
}

}  // namespace quillora
