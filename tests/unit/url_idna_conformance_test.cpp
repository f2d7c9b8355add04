// Runs the URL Standard's host test cases (toascii.json and IdnaTestV2.json)
// through the parser: each input is the host of "https://" + input + "/x",
// and a null output means the URL must fail to parse. The count is printed.
// Set QUILLORA_URL_CONFORMANCE_LIST=1 to list every case that does not match
// the file and why.
//
// Every case is held to the file's output, but for one kind: the files follow
// a newer UTS #46 table than the library's (its Unicode version is printed),
// so a case holding a code point whose status changed since may fail; each
// such code point is listed below with the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "url/idna.h"
#include "url/url.h"

namespace {

const char* const kDataDir = QUILLORA_URL_TEST_DATA "/";

// Inputs that cannot be written as a URL's host.
const std::map<std::string, std::string> kUntestable = {
    {"", "an empty host: \"https:///x\" parses with host \"x\""},
};

// Code points whose UTS #46 status changed after the library's table.
struct TableChange {
  char32_t first;
  char32_t last;
  const char* change;
};
// ICU 76 has the table of Unicode 16.0; the files follow Unicode 17.0's.
const TableChange kNewerTable[] = {
    // Unassigned, hence disallowed, in Unicode 16.0. The same labels written
    // in Punycode ("xn--20-9802c", "xn--9-i0j5967eg3qz") pass all the same:
    // UTS #46 refuses them too, but the parser keeps an ASCII domain it refuses.
    {0x323B0, 0x3347F, "CJK Unified Ideographs Extension J: assigned in Unicode 17.0"},
};

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The code unit of a "\uXXXX" escape at `at`, or -1.
long escape_at(const std::string& text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!is_hex(text[i])) return -1;
  }
  return std::stol(text.substr(at + 2, 4), nullptr, 16);
}

// A lone UTF-16 surrogate is no Unicode text; a browser's URL parser sees it
// as U+FFFD, so the escape is replaced by that before parsing the JSON.
std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    const long unit = escape_at(text, i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long next = escape_at(text, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text, i, 12);
        i += 11;
      } else {
        out += "\\uFFFD";
        i += 5;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out.append(text, i, 2);  // any escape: its second character is never a new escape
      ++i;
    }
  }
  return out;
}

// The characters that would end the host are percent-encoded, as the shared
// test harness does, so that each stays inside the host.
std::string escape_host_ending(const std::string& input) {
  std::string out;
  for (char c : input) {
    switch (c) {
      case ':':
        out += "%3A";
        break;
      case '/':
        out += "%2F";
        break;
      case '?':
        out += "%3F";
        break;
      case '#':
        out += "%23";
        break;
      case '\\':
        out += "%5C";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Empty when the case passes, otherwise what differs.
std::string check_case(const std::string& input, const nlohmann::json& output) {
  const auto url = quillora::url::parse("https://" + escape_host_ending(input) + "/x");
  if (output.is_null()) return url ? "parsed with host \"" + url->host + "\", want failure" : "";
  const std::string expected = output.get<std::string>();
  if (!url) return "failed to parse, want \"" + expected + "\"";
  if (url->href() != "https://" + expected + "/x") {
    return "got \"" + url->href() + "\", want host \"" + expected + "\"";
  }
  return "";
}

// Decodes UTF-8 that the JSON parser has already checked.
std::u32string code_points(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// The change to the library's table that a case's input depends on, or null.
const char* newer_table_change(const std::string& input) {
  for (char32_t c : code_points(input)) {
    for (const TableChange& change : kNewerTable) {
      if (c >= change.first && c <= change.last) return change.change;
    }
  }
  return nullptr;
}

struct Tally {
  int total = 0;
  int passed = 0;
  int newer_table = 0;
  int untestable = 0;
  std::set<const char*> changes_met;  // of kNewerTable, those that excused a case
};

void report(bool list_all, const std::string& name, const std::string& input,
            const std::string& why, const std::string& problem) {
  if (list_all) std::cout << name << ": \"" << input << "\" (" << why << "): " << problem << "\n";
}

Tally run_file(const std::string& name) {
  const std::string path = kDataDir + name;
  std::ifstream file(path);
  if (!file) {
    ADD_FAILURE() << "host test cases not found at " << path;
    return {};
  }
  std::stringstream text;
  text << file.rdbuf();
  const nlohmann::json cases = nlohmann::json::parse(replace_lone_surrogates(text.str()));
  const bool list_all = std::getenv("QUILLORA_URL_CONFORMANCE_LIST") != nullptr;

  Tally tally;
  for (const nlohmann::json& test : cases) {
    if (!test.is_object()) continue;  // comments
    ++tally.total;
    const std::string input = test.at("input").get<std::string>();
    if (const auto untestable = kUntestable.find(input); untestable != kUntestable.end()) {
      ++tally.untestable;
      report(list_all, name, input, untestable->second, "not run");
      continue;
    }
    const std::string problem = check_case(input, test.at("output"));
    if (problem.empty()) {
      ++tally.passed;
    } else if (const char* change = newer_table_change(input)) {
      ++tally.newer_table;
      tally.changes_met.insert(change);
      report(list_all, name, input, change, problem);
    } else {
      ADD_FAILURE() << name << ": \"" << input << "\": " << problem;
    }
  }
  std::cout << name << ": " << tally.passed << "/" << tally.total << " passed ("
            << tally.newer_table << " newer-table cases, " << tally.untestable << " untestable)"
            << std::endl;
  return tally;
}

TEST(UrlIdnaConformance, SharedHostTestCases) {
  Tally all;
  for (const char* name : {"toascii.json", "IdnaTestV2.json"}) {
    const Tally tally = run_file(name);
    all.total += tally.total;
    all.passed += tally.passed;
    all.changes_met.insert(tally.changes_met.begin(), tally.changes_met.end());
  }
  // A newer library passes what an older one could not: its entry must go.
  for (const TableChange& change : kNewerTable) {
    EXPECT_TRUE(all.changes_met.contains(change.change))
        << "no case fails for \"" << change.change << "\" any more: remove it from kNewerTable";
  }
  std::cout << "idna conformance: " << all.passed << "/" << all.total
            << " passed (UTS #46 table of Unicode " << quillora::url::detail::idna_unicode_version()
            << ")" << std::endl;
  EXPECT_GT(all.total, 0);
}

}  // namespace
