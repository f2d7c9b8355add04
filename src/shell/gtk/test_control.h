// Test builds only: a control socket through which the end-to-end tests
// observe and drive the running program (one JSON request per line in, one
// JSON response per line out). Listens when QUILLORA_TEST_CONTROL names a
// path; otherwise does nothing.
#pragma once

namespace quillora::gtk {

class GtkShell;

void start_test_control(GtkShell& shell);

}  // namespace quillora::gtk
