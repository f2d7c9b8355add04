// The program's embedded start page as the local asset origin serves it.
#include "app/assets.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>
#include <string_view>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <openssl/evp.h>
#endif

#include "build_config.h"

namespace quillora {
namespace {

// SHA-256 from a library other than the one the generator uses at build time:
// OpenSSL, or the system's cryptography API on Windows.
std::array<unsigned char, 32> sha256(std::string_view data) {
  // Zero-filled, so a failed library call below still returns defined bytes. The failure is
  // reported by its EXPECT, and the hash comparison in the policy test then fails as well.
  std::array<unsigned char, 32> digest{};
#ifdef _WIN32
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // EXPECT rather than ASSERT throughout this function: a fatal assertion expands to a plain
  // return, which doesn't compile in a function that returns a value.
  EXPECT_TRUE(
      BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)));
  EXPECT_TRUE(BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)));
  // BCryptHashData takes a non-const pointer even though it only reads its input, hence the
  // const_cast.
  EXPECT_TRUE(
      BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
                                    static_cast<ULONG>(data.size()), 0)));
  EXPECT_TRUE(
      BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0)));
  // The hash object goes before the provider it was created from.
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
#else
  unsigned int size = 0;
  EXPECT_TRUE(EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr));
  EXPECT_EQ(size, digest.size());
#endif
  return digest;
}

// Turns each group of three bytes into four characters. The 32 bytes of a digest make ten full
// groups and a last one of two bytes, so the result is 44 characters ending in one '='.
std::string base64(const std::array<unsigned char, 32>& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Missing bytes count as zero and are never read. With two bytes left, 0x4D and 0x61, the
    // chunk is 0x4D6100, whose six-bit indices 19, 22 and 4 give "TWE", and '=' fills the fourth
    // place.
    const unsigned chunk = (unsigned{bytes[i]} << 16) |
                           (left > 1 ? unsigned{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? unsigned{bytes[i + 2]} : 0);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    out += left > 1 ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

// The single quotes belong to the policy syntax, so the result can be compared with the header
// text as it stands.
std::string sha256_source(std::string_view data) { return "'sha256-" + base64(sha256(data)) + "'"; }

// Returns the first capture group of the first match, so a pattern needs at least one group. No
// match and an empty group both give "", and a caller that must tell them apart has to check for
// that.
std::string match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return "";
  return m[1];
}

TEST(EmbeddedAssets, EachStartPageResponseHasAFreshStyleNonceMatchingItsHeader) {
  const auto first = serve_asset("/index.html");
  const auto second = serve_asset("/index.html");
  // Fatal, because the loop below dereferences both policies.
  ASSERT_TRUE(first.content_security_policy && second.content_security_policy);

  std::string nonces[2];
  int i = 0;
  for (const auto* response : {&first, &second}) {
    // The backslash before the last quote keeps the pattern's own parenthesis and quote from
    // ending the raw string early; the regex still reads it as a plain quote.
    const std::string in_document = match(response->body, R"(<style nonce="([0-9]+)\")");
    const std::string in_header =
        match(*response->content_security_policy, R"(style-src [^;]*'nonce-([0-9]+)')");
    // Without this check, a page and a header that both lack a nonce would compare equal as two
    // empty strings.
    ASSERT_FALSE(in_document.empty());
    EXPECT_EQ(in_header, in_document);
    nonces[i++] = in_document;
  }
  EXPECT_NE(nonces[0], nonces[1]);
  EXPECT_EQ(first.body.find("__QUILLORA_"), std::string::npos);
}

TEST(EmbeddedAssets, StartPageFilesAndFallbacks) {
  struct Case {
    const char* path;
    const char* type;
    bool start_page;
  };
  // An unknown path is answered with the start page, not with an error. Only the page responses
  // carry a policy; the script and the image have none.
  const Case cases[] = {
      {"/", "text/html", true},
      {"", "text/html", true},
      {"/index.html", "text/html", true},
      {"/no/such/asset", "text/html", true},
      {"/start.js", "text/javascript", false},
      {"/logo.svg", "image/svg+xml", false},
  };
  const std::string start_page = serve_asset("/index.html").body;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = serve_asset(c.path);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_FALSE(response.body.empty());
    EXPECT_EQ(response.content_security_policy.has_value(), c.start_page);
    if (c.start_page) {
      // Equal up to the nonce written in.
      EXPECT_EQ(std::regex_replace(response.body, std::regex("nonce=\"[0-9]+\""), "N"),
                std::regex_replace(start_page, std::regex("nonce=\"[0-9]+\""), "N"));
    }
  }
}

TEST(EmbeddedAssets, PolicyAllowsStartScriptByItsHashAndConnectsOnlyToTheService) {
  const auto page = serve_asset("/");
  const auto script = serve_asset("/start.js");
  const auto error_page_script = serve_asset("/offline.js");
  ASSERT_TRUE(page.content_security_policy);
  const std::string& policy = *page.content_security_policy;

  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. It stops at the nonce because its digits change with each response.
  EXPECT_EQ(
      policy.rfind("default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline' "
                   "'nonce-",
                   0),
      0u)
      << policy;
  // Every start-page script file, in name order: the error page's, then the start script.
  EXPECT_EQ(match(policy, "script-src ([^;]*)"),
            "'self' " + sha256_source(error_page_script.body) + " " + sha256_source(script.body));
  // The closing $ also requires connect-src to be the last directive, with nothing after the
  // service origin.
  EXPECT_EQ(match(policy, "connect-src ([^;]*)$"), build::kServiceOrigin);
  // No other page frames the program's pages, moves their base or posts their forms.
  for (const char* directive : {"frame-ancestors", "base-uri", "form-action"}) {
    // The leading "; " ties the match to the start of a directive, so the name can't be found
    // inside another directive's value.
    EXPECT_EQ(match(policy, std::string("; ") + directive + " ([^;]*)"), "'none'") << directive;
  }

  // The service origin is written into the start script before it is hashed.
  EXPECT_NE(script.body.find(build::kServiceOrigin), std::string::npos);
  EXPECT_EQ(script.body.find("__QUILLORA_SERVICE_ORIGIN__"), std::string::npos);
}

TEST(EmbeddedAssets, TheErrorPageCarriesTheRunsKeyAndOnlyItsOwn) {
  const auto page = serve_asset("/offline.html");
  const std::string key(error_page_key());
  EXPECT_GE(key.size(), 3u);
  EXPECT_EQ(key, error_page_key()) << "one key for the whole run";
  // The "re" delimiter is needed because the pattern contains a parenthesis followed by a quote,
  // which would end an ordinary raw string.
  EXPECT_EQ(match(page.body, R"re(data-key="([^"]*)")re"), key);
  EXPECT_EQ(page.body.find("__QUILLORA_ERROR_PAGE_KEY__"), std::string::npos);
  // The script that checks it is the same file for every run: its hash holds.
  EXPECT_EQ(serve_asset("/offline.js").body.find(key), std::string::npos);
}

TEST(EmbeddedAssets, PageScriptHasTheServiceOriginWrittenIn) {
  // As a string literal, in whichever quotes the bundler writes.
  const std::string origin(build::kServiceOrigin);
  // The quotes are part of the search: the origin has to be a whole literal, not the beginning of
  // a longer URL.
  EXPECT_TRUE(page_script().find("'" + origin + "'") != std::string::npos ||
              page_script().find('"' + origin + '"') != std::string::npos);
  EXPECT_EQ(page_script().find("__QUILLORA_SERVICE_ORIGIN__"), std::string::npos);
}

}  // namespace
}  // namespace quillora
