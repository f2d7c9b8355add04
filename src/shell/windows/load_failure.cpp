#include "shell/windows/load_failure.h"

namespace quillora::shell::windows {

std::optional<LoadFailure> load_failure_of(bool is_success, WebErrorStatus status,
                                           int http_status_code) {
  if (is_success) return std::nullopt;
  switch (status) {
    case WebErrorStatus::kCertificateCommonNameIsIncorrect:
    case WebErrorStatus::kCertificateExpired:
    case WebErrorStatus::kCertificateRevoked:
    case WebErrorStatus::kCertificateIsInvalid:
      return LoadFailure::kCertificate;
    case WebErrorStatus::kServerUnreachable:
    case WebErrorStatus::kTimeout:
    case WebErrorStatus::kConnectionReset:
    case WebErrorStatus::kDisconnected:
    case WebErrorStatus::kCannotConnect:
    case WebErrorStatus::kHostNameNotResolved:
      return LoadFailure::kNetwork;
    case WebErrorStatus::kUnknown:
      // The server answered (IsSuccess is false for 4xx and 5xx too): its
      // page is shown like any other.
      if (http_status_code > 0) return std::nullopt;
      return LoadFailure::kOther;
    default:
      // Aborted (external schemes end so), cancelled, refused redirects,
      // credentials asked for, a client certificate of ours, a broken answer.
      return LoadFailure::kOther;
  }
}

}  // namespace quillora::shell::windows
