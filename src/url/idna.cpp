#include "url/idna.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>

#include <climits>

namespace quillora::url::detail {
namespace {

constexpr uint32_t kOptions =
    UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ;

// The errors of the checks URLs switch off: hyphen placement (CheckHyphens)
// and label and domain lengths, empty labels included (VerifyDnsLength).
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                    UIDNA_ERROR_HYPHEN_3_4;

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

// With CheckHyphens off, a label must not begin with "xn--" once decoded, or
// it would read as an A-label a second time. ICU of Unicode 15.0 and older
// lacks this check; only a label starting "xn--xn--" can fail it.
bool decodes_to_xn_prefix(const UIDNA* idna, std::string_view ascii) {
  std::size_t start = 0;
  while (start <= ascii.size()) {
    std::size_t end = ascii.find('.', start);
    if (end == std::string_view::npos) end = ascii.size();
    const std::string_view label = ascii.substr(start, end - start);
    if (label.starts_with("xn--xn--")) {
      // Each Punycode character adds at most one code point, four bytes.
      std::string decoded(label.size() * 4, '\0');
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      UErrorCode status = U_ZERO_ERROR;
      const int32_t length =
          uidna_labelToUnicodeUTF8(idna, label.data(), static_cast<int32_t>(label.size()),
                                   decoded.data(), static_cast<int32_t>(decoded.size()), &info, &status);
      if (U_FAILURE(status) || std::string_view(decoded.data(), static_cast<std::size_t>(length))
                                   .starts_with("xn--")) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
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
  if (decodes_to_xn_prefix(idna, out)) return std::nullopt;
  return out;
}

std::string idna_unicode_version() {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  return std::to_string(version[0]) + "." + std::to_string(version[1]);
}

}  // namespace quillora::url::detail
