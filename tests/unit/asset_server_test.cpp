// The local asset server over stores built by the test: lookup order,
// content types, and the content security policy of HTML responses.
#include "app/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/brotli.h"
#include "app/content_policy.h"
#include "shell/system_random.h"

namespace quillora {
namespace {

// Builds small asset stores in memory and checks which asset a request path gets, its content
// type, and how nonces and hashes enter the policy of an HTML answer. The policy text and Brotli
// decoding also have tests of their own. Bodies are compressed before they enter a store, so
// serving one runs the decoder as well. The nonce source is passed in as an argument, which lets a
// test fix the numbers or fail when one is drawn.
std::string compress(std::string_view data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  // Goes in as the room available and comes back as the length written, to which the string is cut
  // at the end.
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_DEFAULT_MODE, data.size(),
                                    reinterpret_cast<const uint8_t*>(data.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// Both script-src and style-src already hold 'self', so sources added to this policy appear
// without a second one.
const std::string kBase =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self'; connect-src https://svc.example";

AssetStore sample_store() {
  AssetStore store;
  for (auto [path, body] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/index.html", "start page"},
           {"/start.js", "start script"},
           {"/logo.svg", "<svg/>"},
           {"/help.html", "help page"},
           {"/guide/index.html", "guide page"},
           {"/data.bin", "bytes"},
       })
    store.assets.emplace(path, compress(body));
  return store;
}

// Nonce source for answers that must draw none: a call fails the test, and the 0 is there only
// because a value must be returned.
std::uint64_t never_called() {
  ADD_FAILURE() << "no nonce expected";
  return 0;
}

TEST(AssetServer, ResolvesPathsInLookupOrderWithContentTypes) {
  const AssetStore store = sample_store();
  struct Case {
    const char* request;
    const char* body;
    const char* type;
    bool policy;
  };
  // One missing leading slash is made up for, but a doubled one is not. A path that matches
  // nothing gets the start page, so even /missing.png comes back as HTML with a policy. The same
  // holds for /../index.html, which is looked up as a name and not resolved.
  const Case cases[] = {
      {"/", "start page", "text/html", true},
      {"", "start page", "text/html", true},
      {"/index.html", "start page", "text/html", true},
      {"index.html", "start page", "text/html", true},
      {"/index", "start page", "text/html", true},
      {"/start.js", "start script", "text/javascript", false},
      {"/logo.svg", "<svg/>", "image/svg+xml", false},
      {"/help", "help page", "text/html", true},
      {"/guide", "guide page", "text/html", true},
      {"/guide/", "start page", "text/html", true},  // "guide/" + "/index.html" names nothing
      {"/data.bin", "bytes", "application/octet-stream", false},
      {"/missing.png", "start page", "text/html", true},
      {"/../index.html", "start page", "text/html", true},
      {"//start.js", "start page", "text/html", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto response = serve_from_store(store, c.request, kBase, [] { return 7u; });
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_EQ(response.content_security_policy.has_value(), c.policy);
  }
}

TEST(AssetServer, HtmlPolicyCarriesNoncesThenHashesAndDocumentTheSameNonces) {
  AssetStore store;
  store.assets.emplace("/index.html",
                       compress("<style nonce=\"__QUILLORA_STYLE_NONCE__\"></style>"
                                "<script nonce=\"__QUILLORA_SCRIPT_NONCE__\"></script>"
                                "<style nonce=\"__QUILLORA_STYLE_NONCE__\"></style>"));
  store.global_script_hashes = {"'sha256-global'"};
  store.page_script_hashes["/index.html"] = {"'sha256-inline'"};
  // Belongs to another page, so it must not turn up in the policy of /index.html.
  store.page_script_hashes["/other.html"] = {"'sha256-elsewhere'"};
  // The script takes this value, ending in 614, and the first style takes 615, the largest 64-bit
  // number. The unsigned counter then wraps, so the second style gets 0.
  std::uint64_t next = 18446744073709551614u;  // the largest values are written in full
  const auto response = serve_from_store(store, "/", kBase, [&] { return next++; });

  // Script nonces are drawn first, then one per style occurrence.
  EXPECT_EQ(response.body,
            "<style nonce=\"18446744073709551615\"></style>"
            "<script nonce=\"18446744073709551614\"></script>"
            "<style nonce=\"0\"></style>");
  EXPECT_EQ(response.content_security_policy,
            "default-src 'self'; img-src 'self' data:; "
            "style-src 'self' 'unsafe-inline' 'nonce-18446744073709551615' 'nonce-0'; "
            "script-src 'self' 'nonce-18446744073709551614' 'sha256-global' 'sha256-inline'; "
            "connect-src https://svc.example");
}

// There is nothing to add, so the policy must come back exactly as given, without a nonce being
// drawn.
TEST(AssetServer, HtmlWithoutNoncesOrHashesKeepsTheBasePolicy) {
  AssetStore store;
  store.assets.emplace("/index.html", compress("plain"));
  const auto response = serve_from_store(store, "/", kBase, never_called);
  EXPECT_EQ(response.content_security_policy, kBase);
}

TEST(AssetServer, EmptyStoreAnswersWithAnEmptyBody) {
  // With no start page to fall back on, the answer has no body and also no policy.
  const auto response = serve_from_store(AssetStore{}, "/", kBase, never_called);
  EXPECT_EQ(response.body, "");
  EXPECT_FALSE(response.content_security_policy);
}

TEST(AssetServer, SystemRandomSourceGivesDifferentValues) {
  // Two equal 64-bit draws in a row would mean a broken source.
  EXPECT_NE(system_random_u64(), system_random_u64());
}

TEST(ContentPolicy, AddsSourcesAndSelfWhereMissing) {
  struct Case {
    const char* base;
    const char* directive;
    std::vector<std::string> sources;
    const char* expected;
  };
  // A missing directive is added at the end, and 'self' goes in before the new sources where it is
  // absent. An empty source list adds nothing, not even 'self'. The last row also shows the
  // tidying: runs of blanks shrink to one and empty parts between semicolons vanish.
  const Case cases[] = {
      {"script-src 'self'", "script-src", {"'nonce-1'"}, "script-src 'self' 'nonce-1'"},
      {"script-src https://a",
       "script-src",
       {"'nonce-1'", "'sha256-x'"},
       "script-src https://a 'self' 'nonce-1' 'sha256-x'"},
      {"default-src 'self'",
       "style-src",
       {"'nonce-2'"},
       "default-src 'self'; style-src 'self' 'nonce-2'"},
      {"script-src https://a", "script-src", {}, "script-src https://a"},
      {"  a  x ;; b y;", "b", {"z"}, "a x; b y 'self' z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    ContentPolicy policy(c.base);
    policy.add_sources(c.directive, c.sources);
    EXPECT_EQ(policy.text(), c.expected);
  }
}

TEST(Brotli, RoundTripsLargeDataAndRefusesBrokenStreams) {
  std::string large;
  // Each round adds at least two characters, so the text is over 100000 long. The largest product,
  // 49999 * 7919 = 395942081, still fits an int.
  for (int i = 0; i < 50000; ++i) large += std::to_string(i * 7919 % 10007) + ",";
  const std::string compressed = compress(large);
  EXPECT_EQ(brotli_decompress(compressed), large);
  EXPECT_EQ(brotli_decompress(compress("")), "");

  // A stream cut in half, one with a byte left over and one that is no Brotli at all must each
  // give no value, not partial text. No bytes at all is refused too, unlike compress(""), which is
  // a complete stream holding empty text.
  EXPECT_EQ(brotli_decompress(compressed.substr(0, compressed.size() / 2)), std::nullopt);
  EXPECT_EQ(brotli_decompress(compressed + "x"), std::nullopt);
  EXPECT_EQ(brotli_decompress("not brotli at all"), std::nullopt);
  EXPECT_EQ(brotli_decompress(""), std::nullopt);
}

}  // namespace
}  // namespace quillora
