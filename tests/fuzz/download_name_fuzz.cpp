// Download naming: a proposed name and the download's address to the path
// where the file is saved. Whatever they hold, the path is one plain file
// name directly inside the folder, within the file systems' name limit, and
// never one that is taken nor a hidden one. The address, taken as a
// window's committed document, never lets a download go ahead unasked unless
// it is the service's own, whichever way it is written.
//
// Input: the proposed file name, the address, and the names already taken in
// the folder, separated by "\n--\n" (a name may hold a NUL of its own).
#include <unicode/uchar.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/downloads.h"
#include "app/service_document.h"
#include "url/code_points.h"
#include "url/url.h"

namespace {

namespace fs = std::filesystem;
using namespace quillora;

std::vector<std::string> fields(std::string_view input) {
  constexpr std::string_view kSeparator = "\n--\n";
  std::vector<std::string> out;
  for (;;) {
    const auto at = input.find(kSeparator);
    out.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) break;
    input.remove_prefix(at + kSeparator.size());
  }
  return out;
}

[[noreturn]] void fail(const char* what, const fs::path& chosen) {
  std::fprintf(stderr, "%s: %s\n", what, chosen.string().c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fields(std::string_view(reinterpret_cast<const char*>(data), size));
  parts.resize(std::max<std::size_t>(parts.size(), 2));
  const fs::path folder = "/home/user/Descargas";

  // Taken: the names listed, and every numbered form of the first of them up
  // to a bound, so that numbering has to go on.
  std::set<fs::path> taken;
  for (std::size_t i = 2; i < parts.size() && i < 40; ++i) taken.insert(folder / parts[i]);
  if (parts.size() > 2) {
    const auto stem = split_file_name(parts[2]);
    for (std::uint64_t n = 1; n < 50; ++n) taken.insert(folder / numbered_file_name(stem, n));
  }
  std::size_t asked = 0;
  const auto is_taken = [&](const fs::path& p) {
    if (++asked > 100000) fail("no free name after 100000 tries", p);
    const std::string text = p.string();
    if (text.find('\0') != std::string::npos) fail("a NUL reached the file system", p);
    return taken.contains(p);
  };

  const fs::path chosen =
      choose_download_path(folder, download_name(folder / parts[0], parts[1]), is_taken);
  const std::string name = chosen.filename().string();
  if (chosen.parent_path() != folder) fail("saved outside the folder", chosen);
  if (name.empty() || name == "." || name == "..") fail("no file name", chosen);
  if (name.front() == '.') fail("a hidden file", chosen);
  if (name.size() > kMaxFileNameBytes) fail("a name beyond the limit", chosen);
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') fail("an unplain name", chosen);
  if (taken.contains(chosen)) fail("a taken path", chosen);
  for (const char32_t c : url::detail::decode_utf8(name)) {
    if (u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR || c == 0x2028 || c == 0x2029)
      fail("an invisible character", chosen);
    if (std::u32string_view(U"<>\"|?*").find(c) != std::u32string_view::npos)
      fail("a character Windows refuses", chosen);
  }
  if (name.back() == '.' || name.back() == ' ') fail("a trailing dot or space", chosen);
  if (is_reserved_device_name(name)) fail("a device name", chosen);
  (void)file_name_from_url(parts[1]);

  constexpr std::string_view kService = "https://svc.example";
  const bool service = is_service_document(kService, parts[1]);
  const shell::DownloadStart clicked{parts[1], true, parts[1]};
  const shell::DownloadStart unasked{parts[1], false, parts[1]};
  if (decide_download(clicked, kService) != DownloadDecision::kSave)
    fail("an asked-for download blocked", parts[1]);
  if ((decide_download(unasked, kService) == DownloadDecision::kSave) && !service)
    fail("an unasked download from another page", parts[1]);
  if (decide_download({parts[1], false, std::nullopt}, kService) == DownloadDecision::kSave)
    fail("an unasked download before any document", parts[1]);
  if (decide_download({parts[1], false, std::string(kService) + "/admin"}, kService) ==
      DownloadDecision::kSave) {
    // Only the service's own files: its origin, or a blob: of it.
    const auto parsed = url::parse(parts[1]);
    if (!parsed || parsed->origin() != kService)
      fail("an unasked file of another origin", parts[1]);
  }
  if (service) {
    // The same document, its address as the parser writes it.
    const auto parsed = url::parse(parts[1]);
    if (!parsed || !is_service_document(kService, parsed->href()) ||
        !parsed->href().starts_with("https://"))
      fail("an unstable service document", parts[1]);
  }
  return 0;
}
