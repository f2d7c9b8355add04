// The monotonic clock the rules read, given by the caller so that tests can
// move time.
#pragma once

#include <chrono>
#include <functional>

namespace quillora {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

}  // namespace quillora
