/*
 * Tasks from other threads reach the GLib main loop as one-shot sources, accepted only between the
 * start and stop calls.
 */
#include "shell/gtk/ui_thread.h"

#include <glib.h>

#include <atomic>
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
  // Stored before the flag, so a thread that sees g_running true also sees this id.
  g_ui_thread = std::this_thread::get_id();
  g_running = true;
}

void ui_thread_stopped() { g_running = false; }

bool on_ui_thread() { return g_running && std::this_thread::get_id() == g_ui_thread; }

bool post_to_ui(std::function<void()> task) {
  if (!g_running) return false;
  // The source owns the heap copy; delete_task frees it once the source is destroyed.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                  delete_task);
  return true;
}

}  // namespace quillora::gtk
