/*
 * Accepts a single pinned certificate, for https addresses of a single host. hold keeps the
 * address of a load that failed over its certificate. The next certificate_error decides on the
 * certificate and gives that address back, to load again or as failed.
 */
#include "shell/windows/certificate_hold.h"

#include "url/url.h"

namespace quillora::shell::windows {
namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// The first certificate's base64 body, whatever its line breaks; empty when
// there is none.
std::string certificate_body(std::string_view pem) {
  const auto begin = pem.find(kBegin);
  if (begin == std::string_view::npos) return {};
  const auto end = pem.find(kEnd, begin);
  if (end == std::string_view::npos) return {};
  std::string body;
  // Without white space, the same certificate matches whether its lines end in CR LF or LF.
  for (char c : pem.substr(begin + kBegin.size(), end - begin - kBegin.size())) {
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') body += c;
  }
  return body;
}

}  // namespace

CertificateHold::CertificateHold(std::string trusted_host, std::string_view trusted_pem)
    : host_(std::move(trusted_host)), trusted_(certificate_body(trusted_pem)) {}

bool CertificateHold::trusted_host(std::string_view address) const {
  // Otherwise an empty trusted_ would equal the empty body of a text without a certificate.
  if (trusted_.empty() || host_.empty()) return false;
  const auto parsed = url::parse(address);
  return parsed && parsed->scheme == "https" && parsed->host == host_;
}

bool CertificateHold::hold(std::string_view url, LoadFailure why) {
  if (why != LoadFailure::kCertificate || !trusted_host(url)) return false;
  held_ = std::string(url);
  return true;
}

CertificateHold::Decision CertificateHold::certificate_error(std::string_view url,
                                                             std::string_view pem) {
  Decision decision;
  decision.accept = trusted_host(url) && certificate_body(pem) == trusted_;
  if (held_) {
    (decision.accept ? decision.load_again : decision.failed_url) = std::move(held_);
    // A moved-from optional still holds a value, so the next call would find a held address
    // without this.
    held_.reset();
  }
  return decision;
}

}  // namespace quillora::shell::windows
