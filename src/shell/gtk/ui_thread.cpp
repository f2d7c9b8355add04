#include "shell/gtk/ui_thread.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace quillora::gtk {
namespace {

std::atomic<bool> g_running{false};
std::thread::id g_ui_thread;

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void ui_thread_started() {
  g_ui_thread = std::this_thread::get_id();
  g_running = true;
}

void ui_thread_stopped() { g_running = false; }

bool on_ui_thread() { return g_running && std::this_thread::get_id() == g_ui_thread; }

bool post_to_ui(std::function<void()> task) {
  if (!g_running) return false;
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  delete_task);
  return true;
}

bool run_on_ui_and_wait(const std::function<void()>& task) {
  if (on_ui_thread()) {
    task();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  // The task is copied so that it stays valid even if this thread gives up waiting.
  if (!post_to_ui([task, done] {
        task();
        done->set_value();
      })) {
    return false;
  }
  // Wait in slices so that a caller is released when the event loop ends
  // with the task still queued.
  while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (!g_running) return false;
  }
  return true;
}

}  // namespace quillora::gtk
