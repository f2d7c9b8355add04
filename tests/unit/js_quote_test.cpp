#include "shell/js_quote.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quillora {
namespace {

#define FFFD "\xEF\xBF\xBD"

struct QuoteCase {
  std::string text;
  std::string literal;
  // What a JavaScript engine reads back; the text itself unless it holds
  // ill-formed UTF-8, which reads back as U+FFFD.
  std::optional<std::string> reads_as;
};

const std::vector<QuoteCase>& quote_cases() {
  static const std::vector<QuoteCase> cases = {
      {"", R"("")", {}},
      {"Hola", R"("Hola")", {}},
      {"a\"b\\c\td\ne", R"("a\"b\\c\u0009d\ne")", {}},
      {"\r\n", R"("\r\n")", {}},
      {std::string("\0\x01\x1f ", 4), R"("\u0000\u0001\u001f ")", {}},
      {"\x7f", "\"\x7f\"", {}},  // DEL is not below U+0020: copied unchanged
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       R"("a\u2028b\u2029c")",
       {}},
      {"Conversación · Quillora", "\"Conversación · Quillora\"", {}},
      {"</script><!--", R"("</script><!--")", {}},
      {"\xF0\x9F\x98\x80 ñ 中", "\"\xF0\x9F\x98\x80 ñ 中\"", {}},  // non-ASCII stays UTF-8
      {"'single' `back` ${x}", R"("'single' `back` ${x}")", {}},
      {"\\u0041 \\x41 \\", R"("\\u0041 \\x41 \\")", {}},
      // Ill-formed UTF-8: each maximal ill-formed subpart becomes one U+FFFD.
      {"a\xFF"
       "b",
       "\"a" FFFD "b\"", "a" FFFD "b"},
      {"\xC3", "\"" FFFD "\"", FFFD},  // cut at the end
      {"\xE2\x82"
       "x",
       "\"" FFFD "x\"", FFFD "x"},                                 // cut in the middle
      {"\xC0\xAF", "\"" FFFD FFFD "\"", FFFD FFFD},                // overlong '/'
      {"\xED\xA0\x80", "\"" FFFD FFFD FFFD "\"", FFFD FFFD FFFD},  // surrogate D800
      {"\xF4\x90\x80\x80", "\"" FFFD FFFD FFFD FFFD "\"", FFFD FFFD FFFD FFFD},  // > U+10FFFF
      {"\x80\x80", "\"" FFFD FFFD "\"", FFFD FFFD},  // stray continuations
  };
  return cases;
}

TEST(JsQuote, QuotesEachCharacterAsTheRuleSays) {
  for (const auto& c : quote_cases()) {
    EXPECT_EQ(js_quote(c.text), c.literal) << "text: " << c.text;
  }
}

std::string hex_of(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

// A real JavaScript engine reads every literal back as exactly the text, both
// as a literal in a script and as a JSON string.
TEST(JsQuote, NodeReadsEveryLiteralBackAsTheText) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";

  std::vector<std::string> texts, expected;
  for (const auto& c : quote_cases()) {
    texts.push_back(c.text);
    expected.push_back(c.reads_as.value_or(c.text));
  }
  std::string all_controls;
  for (int ch = 0; ch < 0x20; ++ch) all_controls += static_cast<char>(ch);
  texts.push_back(all_controls);
  expected.push_back(all_controls);

  const auto dir =
      std::filesystem::temp_directory_path() / ("quillora-js-quote-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto literals = dir / "literals.txt";
  const auto script = dir / "check.js";
  {
    // No literal holds a raw line break, so one literal per line is safe.
    std::ofstream out(literals, std::ios::binary);
    for (const auto& t : texts) out << js_quote(t) << '\n';
  }
  {
    std::ofstream out(script);
    out << R"JS(
const fs = require('fs');
const vm = require('vm');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').slice(0, -1);
for (const line of lines) {
  const asScript = vm.runInNewContext(line);
  const asJson = JSON.parse(line);
  if (asScript !== asJson) throw new Error('script and JSON readings differ: ' + line);
  console.log(Buffer.from(asScript, 'utf8').toString('hex'));
}
)JS";
  }

  const std::string command = "node '" + script.string() + "' '" + literals.string() + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = ::pclose(pipe);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0) << output;

  std::string want;
  for (const auto& e : expected) want += hex_of(e) + "\n";
  EXPECT_EQ(output, want);
}

}  // namespace
}  // namespace quillora
