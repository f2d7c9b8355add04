// The Windows web view's end of a top-level navigation, as the rules see it.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/windows/load_failure.h"

namespace quillora::shell::windows {
namespace {

// A navigation that did not succeed is still no load failure when the server answered: kUnknown
// with 404 gives nothing, while kUnknown with 0 gives kOther. The credentials case is the
// exception, since its status yields kOther although the HTTP code is 401; a check of the code
// alone would lose it.
TEST(LoadFailureOf, TellsNetworkCertificateAndOtherApartAndNeverAServerAnswer) {
  using S = WebErrorStatus;
  struct Case {
    bool success;
    S status;
    // The HTTP status code, 0 when no answer came.
    int http;
    // Empty when there is no failure to report, which covers both a page that loaded and an error
    // page sent by the server.
    std::optional<LoadFailure> want;
    const char* why;
  };
  const std::vector<Case> cases = {
      {true, S::kUnknown, 200, std::nullopt, "shown"},
      {false, S::kUnknown, 404, std::nullopt, "a 4xx answer is a page the view shows"},
      {false, S::kUnknown, 503, std::nullopt, "so is a 5xx answer"},
      {false, S::kUnknown, 0, LoadFailure::kOther, "no answer, no reason"},
      {false, S::kServerUnreachable, 0, LoadFailure::kNetwork, "nothing answered"},
      {false, S::kHostNameNotResolved, 0, LoadFailure::kNetwork, "name unknown"},
      {false, S::kCannotConnect, 0, LoadFailure::kNetwork, "refused"},
      {false, S::kTimeout, 0, LoadFailure::kNetwork, "timed out"},
      {false, S::kConnectionReset, 0, LoadFailure::kNetwork, "cut off"},
      {false, S::kDisconnected, 0, LoadFailure::kNetwork, "offline"},
      {false, S::kConnectionAborted, 0, LoadFailure::kOther,
       "every external-scheme navigation ends so: no network failure"},
      {false, S::kOperationCanceled, 0, LoadFailure::kOther, "cancelled"},
      {false, S::kCertificateIsInvalid, 0, LoadFailure::kCertificate, "bad certificate"},
      {false, S::kCertificateExpired, 0, LoadFailure::kCertificate, "expired certificate"},
      {false, S::kCertificateCommonNameIsIncorrect, 0, LoadFailure::kCertificate, "wrong name"},
      {false, S::kCertificateRevoked, 0, LoadFailure::kCertificate, "revoked"},
      {false, S::kRedirectFailed, 0, LoadFailure::kOther, "redirect refused"},
      {false, S::kValidAuthenticationCredentialsRequired, 401, LoadFailure::kOther,
       "credentials asked for, which the program never gives"},
  };
  for (const auto& c : cases) {
    // The reason is printed because several rows share a result and differ only in their status.
    EXPECT_EQ(load_failure_of(c.success, c.status, c.http), c.want) << c.why;
  }
}

}  // namespace
}  // namespace quillora::shell::windows
