// Work handed to the UI thread's event loop from any thread, and questions
// asked of it while the calling thread waits.
#pragma once

#include <functional>

namespace quillora::gtk {

// Marks the calling thread as the UI thread and the event loop as running.
void ui_thread_started();
// The event loop has ended: posts are refused from now on.
void ui_thread_stopped();
bool on_ui_thread();

// Queues `task` to run on the UI thread (never runs it inside this call);
// false when the event loop is gone.
bool post_to_ui(std::function<void()> task);

// Runs `task` on the UI thread and returns once it has run; runs it at once
// when called on the UI thread. false when the event loop ended first.
bool run_on_ui_and_wait(const std::function<void()>& task);

}  // namespace quillora::gtk
