// The embedded asset store: the start page's files, Brotli-compressed, and
// the script hash-sources that its content security policy allows. The
// program's own store is generated at build time (tools/embed_assets.cpp);
// tests build stores of their own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct AssetStore {
  // Asset path ("/index.html") to the file's Brotli-compressed bytes.
  std::map<std::string, std::string, std::less<>> assets;
  // Hash-sources ("'sha256-…'") added to script-src of every HTML response.
  std::vector<std::string> global_script_hashes;
  // HTML asset path to the hash-sources of that page's inline scripts.
  std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes;
};

// The store compiled into the program.
const AssetStore& embedded_asset_store();
// The page script, with the service origin written in, as plain text.
std::string_view embedded_page_script();

}  // namespace quillora
