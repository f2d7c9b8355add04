// Test builds only: a control socket through which the end-to-end tests
// observe and drive the running program (one JSON request per line in, one
// JSON response per line out). Listens when QUILLORA_TEST_CONTROL names a
// path in a folder that only the user may enter (mode 0700); otherwise does
// nothing. The socket has mode 0600 and serves only the user's connections.
#pragma once

#ifndef QUILLORA_TEST_HOOKS
#error "the test hooks are compiled into test builds only"
#endif

#include <gio/gio.h>

#include <memory>

#include "shell/gtk/signal_connections.h"

namespace quillora::gtk {

class GtkShell;

// The listening socket: `service` (taken over) serves `shell` from now on and
// stops listening when this is destroyed.
class TestControl {
 public:
  TestControl(GSocketService* service, GtkShell& shell);
  ~TestControl();
  TestControl(const TestControl&) = delete;
  TestControl& operator=(const TestControl&) = delete;

 private:
  GSocketService* service_;
  SignalConnections signals_;
};

// nullptr when QUILLORA_TEST_CONTROL is unset or the socket cannot be made
// there (said on standard error).
std::unique_ptr<TestControl> start_test_control(GtkShell& shell);

}  // namespace quillora::gtk
