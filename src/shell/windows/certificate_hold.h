// Builds that trust a test certificate for the service's host: the runtime
// reports the failed navigation first and asks about the certificate after
// (ServerCertificateErrorDetected). The failure of a navigation to the
// trusted host is held back until that question is answered: accepted
// (exactly the trusted certificate) the page is loaded again and nothing is
// told; refused, the held failure is told. Every other certificate is
// refused, with no way past. Free of platform headers, so it is checked on
// every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace quillora::shell::windows {

class CertificateHold {
 public:
  // An empty `trusted_pem`: nothing is trusted beyond the system's store,
  // and nothing is held.
  CertificateHold(std::string trusted_host, std::string_view trusted_pem);

  // A failed top-level navigation to `url`: true when its report waits for
  // the certificate's decision.
  bool hold(std::string_view url, LoadFailure why);

  struct Decision {
    bool accept = false;                    // ALWAYS_ALLOW, else CANCEL
    std::optional<std::string> load_again;  // the held address, now to load
    std::optional<std::string> failed_url;  // the held failure, now to tell
  };
  // The runtime asks about the certificate (`pem`, the server's own) of a
  // request to `url`.
  Decision certificate_error(std::string_view url, std::string_view pem);

 private:
  bool trusted_host(std::string_view url) const;

  std::string host_;
  std::string trusted_;  // the certificate's base64 body, without line breaks
  std::optional<std::string> held_;
};

}  // namespace quillora::shell::windows
