// Work handed to the UI thread's event loop from any thread.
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

}  // namespace quillora::gtk
