// Test builds only: each owner in the back end says when it is destroyed, so
// the end-to-end tests can check that the program ends in order and that no
// destructor is skipped. Release builds print nothing.
#pragma once

#include <glib.h>

#include <string_view>

namespace quillora::gtk {

inline void trace_teardown([[maybe_unused]] std::string_view what) {
#ifdef QUILLORA_TEST_HOOKS
  g_printerr("teardown: %.*s\n", static_cast<int>(what.size()), what.data());
#endif
}

}  // namespace quillora::gtk
