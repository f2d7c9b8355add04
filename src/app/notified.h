// The shell's one piece of shared state: the last native notification, kept
// so that its banner can be shown when the user comes back to the main window.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quillora {

struct PendingNotification {
  std::string name;  // at most 80 characters
  std::string text;  // at most 240 characters, may be empty
  std::uint64_t id = 0;
  std::chrono::steady_clock::time_point shown_at;
};

// A lock and at most one pending notification. The lock is held only inside
// these calls, never across a call into the window shell.
class Notified {
 public:
  void replace(PendingNotification pending) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(pending);
  }
  std::optional<PendingNotification> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, std::nullopt);
  }
  // Takes the pending notification out only when it is conversation `id`'s.
  std::optional<PendingNotification> take_if(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (!pending_ || pending_->id != id) return std::nullopt;
    return std::exchange(pending_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<PendingNotification> pending_;
};

}  // namespace quillora
