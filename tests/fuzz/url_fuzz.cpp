// Whatever the URL parser accepts must read back unchanged: parsing the
// serialization again succeeds and serializes to the same text. Inputs are
// also resolved against a few bases, and fed to the form-urlencoded parser.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/url.h"

namespace {

using quillora::url::Url;

void check_reads_back(const Url& url, std::string_view input) {
  const std::string href = url.href();
  const auto again = quillora::url::parse(href);
  if (!again || again->href() != href) {
    std::fprintf(stderr, "input:  %.*s\nhref:   %s\nagain:  %s\n", static_cast<int>(input.size()),
                 input.data(), href.c_str(), again ? again->href().c_str() : "(failure)");
    std::abort();
  }
  // The getters must cope with every record the parser makes.
  (void)url.origin();
  (void)url.host_port();
  (void)url.search();
  (void)url.hash();
}

const Url& base(int which) {
  static const Url kBases[] = {
      *quillora::url::parse("https://user:pw@example.com:8080/a/b?q=1#f"),
      *quillora::url::parse("file:///C:/dir/file"),
      *quillora::url::parse("sc://host/a/b"),
      *quillora::url::parse("mailto:someone@example.com"),
  };
  return kBases[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto url = quillora::url::parse(input)) check_reads_back(*url, input);
  for (int which = 0; which < 4; ++which) {
    if (const auto url = quillora::url::parse(input, &base(which))) check_reads_back(*url, input);
  }
  (void)quillora::url::parse_form_urlencoded(input);
  return 0;
}
