// How the web view's account of a finished top-level navigation becomes the
// rules' `LoadFailure`. Free of platform headers, so it is checked on every
// platform; the web view's own enumeration is asserted equal to this one
// where the runtime's header is at hand.
#pragma once

#include <optional>

#include "shell/shell.h"

namespace quillora::shell::windows {

// The runtime's web error status, value for value.
enum class WebErrorStatus : int {
  kUnknown = 0,
  kCertificateCommonNameIsIncorrect = 1,
  kCertificateExpired = 2,
  kClientCertificateContainsErrors = 3,
  kCertificateRevoked = 4,
  kCertificateIsInvalid = 5,
  kServerUnreachable = 6,
  kTimeout = 7,
  kErrorHttpInvalidServerResponse = 8,
  kConnectionAborted = 9,
  kConnectionReset = 10,
  kDisconnected = 11,
  kCannotConnect = 12,
  kHostNameNotResolved = 13,
  kOperationCanceled = 14,
  kRedirectFailed = 15,
  kUnexpectedError = 16,
  kValidAuthenticationCredentialsRequired = 17,
  kValidProxyAuthenticationRequired = 18,
};

// What a completed navigation tells the rules: nothing when the page is
// shown (a success, or any answer of the server, 4xx and 5xx included,
// whose page the view shows), else why it failed. A navigation that ends
// with CONNECTION_ABORTED is not a network failure: the runtime also ends
// every navigation to an external scheme so.
std::optional<LoadFailure> load_failure_of(bool is_success, WebErrorStatus status,
                                           int http_status_code);

}  // namespace quillora::shell::windows
