// Runs the URL Standard's shared test cases against the parser. Every case
// written in ASCII must pass; the count over all cases is printed.
// Set QUILLORA_URL_CONFORMANCE_LIST=1 to list the cases that do not pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

using quillora::url::Url;

const char* const kDataFile = QUILLORA_CONFORMANCE_DIR "/url/urltestdata.json";

bool is_ascii(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

std::string port_text(const Url& url) { return url.port ? std::to_string(*url.port) : ""; }

// Empty when the case passes, otherwise what differs.
std::string check_case(const nlohmann::json& test) {
  const std::string input = test.at("input").get<std::string>();
  std::optional<Url> result;
  if (test.at("base").is_null()) {
    result = quillora::url::parse(input);
  } else {
    result = quillora::url::parse(input, test.at("base").get<std::string>());
  }
  if (test.value("failure", false)) {
    return result ? "parsed as " + result->href() + " but should fail" : "";
  }
  if (!result) return "failed to parse";

  const std::pair<const char*, std::string> actual[] = {
      {"href", result->href()},       {"protocol", result->protocol()},
      {"username", result->username}, {"password", result->password},
      {"host", result->host_port()},  {"hostname", result->host},
      {"port", port_text(*result)},   {"pathname", result->pathname()},
      {"search", result->search()},   {"hash", result->hash()},
      {"origin", result->origin()},
  };
  std::string differences;
  for (const auto& [field, value] : actual) {
    if (!test.contains(field)) continue;
    const std::string expected = test.at(field).get<std::string>();
    if (value != expected) {
      differences += std::string(field) + ": got \"" + value + "\", want \"" + expected + "\"; ";
    }
  }
  return differences;
}

TEST(UrlConformance, SharedTestCases) {
  if (!std::filesystem::exists(kDataFile)) {
    GTEST_SKIP() << "URL test cases not found at " << kDataFile;
  }
  std::ifstream file(kDataFile);
  const nlohmann::json cases = nlohmann::json::parse(file);
  const bool list_all = std::getenv("QUILLORA_URL_CONFORMANCE_LIST") != nullptr;

  int total = 0;
  int passed = 0;
  for (const nlohmann::json& test : cases) {
    if (!test.is_object()) continue;  // comments
    ++total;
    const std::string problem = check_case(test);
    if (problem.empty()) {
      ++passed;
      continue;
    }
    const std::string input = test.at("input").get<std::string>();
    const std::string base = test.at("base").is_null() ? "" : test.at("base").get<std::string>();
    const std::string where = "input \"" + input + "\" base \"" + base + "\": " + problem;
    if (is_ascii(input) && is_ascii(base)) {
      ADD_FAILURE() << where;
    } else if (list_all) {
      std::cout << "non-ASCII case not passing: " << where << "\n";
    }
  }
  std::cout << "url conformance: " << passed << "/" << total << " passed" << std::endl;
  EXPECT_GT(total, 0);
}

}  // namespace
