// Build-time generator of the embedded asset store.
//
//   quillora_embed_assets SERVICE_ORIGIN OUTPUT.cpp UI_DIR PAGE_SCRIPT
//
// Reads every file under UI_DIR (the start page) and the file PAGE_SCRIPT (the
// page script as bundled from its modules), writes the
// service origin over the origin token of each script, and writes a C++ source
// that defines the store declared in src/app/asset_store.h:
//   - each start-page file, Brotli-compressed, keyed by "/" + its relative path;
//   - the SHA-256 hash-source of every start-page script file (allowed by
//     script-src in every HTML response);
//   - per HTML file, the hash-sources of its inline scripts;
//   - the page script as plain text.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOriginToken = "__QUILLORA_SERVICE_ORIGIN__";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void replace_all(std::string& text, std::string_view token, std::string_view value) {
  for (auto at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

std::string brotli(std::string_view data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("Brotli compression failed");
  out.resize(size);
  return out;
}

// "'sha256-<base64 digest>'", the form a content security policy takes.
std::string sha256_source(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &digest_size, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  std::string base64(4 * ((digest_size + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                      static_cast<int>(digest_size));
  base64.resize(static_cast<size_t>(written));
  return "'sha256-" + base64 + "'";
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Hash-sources of the inline scripts of an HTML document: the text between
// "<script ...>" and "</script>" of every script element without a src
// attribute. The start page has none; the scan keeps the policy right if one
// is ever added.
std::vector<std::string> inline_script_hashes(const std::string& html) {
  const std::string text = lower(html);
  std::vector<std::string> hashes;
  size_t at = 0;
  while ((at = text.find("<script", at)) != std::string::npos) {
    const size_t tag_end = text.find('>', at);
    if (tag_end == std::string::npos) break;
    const size_t close = text.find("</script", tag_end);
    if (close == std::string::npos) break;
    const std::string_view attributes(text.data() + at + 7, tag_end - at - 7);
    if (attributes.find("src=") == std::string_view::npos)
      hashes.push_back(
          sha256_source(std::string_view(html).substr(tag_end + 1, close - tag_end - 1)));
    at = close;
  }
  return hashes;
}

std::string byte_array(std::string_view name, std::string_view data) {
  std::string out = "constexpr unsigned char " + std::string(name) + "[] = {";
  char buf[8];
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 20 == 0) out += "\n   ";
    std::snprintf(buf, sizeof buf, " %u,", static_cast<unsigned char>(data[i]));
    out += buf;
  }
  out += "\n    0};\n";  // keeps empty arrays legal; not part of the data
  return out;
}

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string view_of(std::string_view array, size_t size) {
  return "std::string_view(reinterpret_cast<const char*>(" + std::string(array) + "), " +
         std::to_string(size) + ")";
}

// Every file under `dir`, in name order.
std::vector<fs::path> sorted_files(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string generate(std::string_view origin, const fs::path& ui_dir, const fs::path& script_file) {
  std::string arrays, assets, global_hashes, page_hashes;
  int index = 0;
  for (const auto& file : sorted_files(ui_dir)) {
    std::string data = read_file(file);
    // Appended, not "/" + string: GCC 12 warns falsely (-Wrestrict) on that at -O2.
    std::string path = "/";
    path += fs::relative(file, ui_dir).generic_string();
    const std::string ext = file.extension().string();
    if (ext == ".js") {
      replace_all(data, kOriginToken, origin);
      global_hashes += "      " + string_literal(sha256_source(data)) + ",\n";
    }
    if (ext == ".html") {
      page_hashes += "      {" + string_literal(path) + ", {";
      for (const auto& hash : inline_script_hashes(data))
        page_hashes += string_literal(hash) + ", ";
      page_hashes += "}},\n";
    }
    const std::string compressed = brotli(data);
    const std::string name = "kAsset" + std::to_string(index++);
    arrays += "// " + path + "\n" + byte_array(name, compressed);
    assets += "      {" + string_literal(path) + ", std::string(" +
              view_of(name, compressed.size()) + ")},\n";
  }

  std::string page_script = read_file(script_file);
  replace_all(page_script, kOriginToken, origin);
  arrays += "// the page script\n" + byte_array("kPageScript", page_script);

  return "// Generated by quillora_embed_assets; do not edit.\n"
         "#include \"app/asset_store.h\"\n\n"
         "namespace quillora {\nnamespace {\n\n" +
         arrays +
         "\n}  // namespace\n\n"
         "const AssetStore& embedded_asset_store() {\n"
         "  static const AssetStore store{\n"
         "    {\n" +
         assets +
         "    },\n"
         "    {\n" +
         global_hashes +
         "    },\n"
         "    {\n" +
         page_hashes +
         "    },\n"
         "  };\n"
         "  return store;\n"
         "}\n\n"
         "std::string_view embedded_page_script() {\n"
         "  return " +
         view_of("kPageScript", page_script.size()) +
         ";\n"
         "}\n\n"
         "}  // namespace quillora\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: " << argv[0] << " SERVICE_ORIGIN OUTPUT.cpp UI_DIR PAGE_SCRIPT\n";
    return 2;
  }
  try {
    const std::string source = generate(argv[1], argv[3], argv[4]);
    const fs::path output = argv[2];
    const fs::path temporary = output.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << source;
      if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, output);
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
