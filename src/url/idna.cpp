#include "url/idna.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/uvernum.h>

#include <climits>

// ICU 76 and newer reject, with CheckHyphens off, a label that decodes to one
// beginning "xn--"; older releases (such as the system's) have older tables too.
static_assert(U_ICU_VERSION_MAJOR_NUM >= 76,
              "compiled against an ICU older than the one scripts/icu builds");

namespace quillora::url::detail {
namespace {

constexpr uint32_t kOptions =
    UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;

// The errors of the checks URLs switch off: hyphen placement (CheckHyphens)
// and label and domain lengths, empty labels included (VerifyDnsLength).
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// One converter for the whole program: it holds no state between calls, so
// threads may share it.
const UIDNA* converter() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(kOptions, &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return instance;
}

// Converts with a buffer of `capacity` bytes; `needed` receives the full length.
bool convert(const UIDNA* idna, std::string_view domain, std::string& out, int32_t& needed,
             UErrorCode& status) {
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  status = U_ZERO_ERROR;
  needed = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                  out.data(), static_cast<int32_t>(out.size()), &info, &status);
  return (info.errors & ~kIgnoredErrors) == 0;
}

}  // namespace

std::optional<std::string> idna_to_ascii(std::string_view domain) {
  const UIDNA* idna = converter();
  if (idna == nullptr || domain.size() > INT32_MAX / 4) return std::nullopt;

  std::string out(domain.size() + 64, '\0');
  int32_t needed = 0;
  UErrorCode status = U_ZERO_ERROR;
  bool valid = convert(idna, domain, out, needed, status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(needed), '\0');
    valid = convert(idna, domain, out, needed, status);
  }
  if (U_FAILURE(status) || !valid || needed <= 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(needed));
  return out;
}

std::string idna_unicode_version() {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  return std::to_string(version[0]) + "." + std::to_string(version[1]);
}

}  // namespace quillora::url::detail
