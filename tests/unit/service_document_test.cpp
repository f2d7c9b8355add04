#include "app/service_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillora {
namespace {

TEST(ServiceDocument, IsTheServiceOriginItselfSchemeHostAndPort) {
  struct Case {
    std::optional<std::string> committed;
    bool service;
  };
  const std::vector<Case> cases = {
      {"https://svc.example/admin/conversations?x=1#y", true},
      {"https://svc.example", true},
      {"https://svc.example:443/", true},  // the default port is no port
      {"https://SVC.example/", true},
      {"https://user:pass@svc.example/", true},
      {"http://svc.example/admin", false},
      {"https://svc.example:8443/admin", false},
      {"wss://svc.example/", false},
      {"https://x.svc.example/", false},
      {"https://svc.example./", false},  // another host to the origin rules
      {"https://svc.example.evil.net/", false},
      {"quillora://app/index.html", false},
      {"about:blank", false},
      {"data:text/html,https://svc.example", false},
      {"blob:https://svc.example/0c1d", false},  // a blob's origin is not its address
      {"", false},
      {"not a url", false},
      {std::nullopt, false},  // no document yet
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_service_document("https://svc.example", c.committed), c.service)
        << c.committed.value_or("(none)");
  }
  // An origin with a port: only that port.
  EXPECT_TRUE(is_service_document("https://localhost:8443", "https://localhost:8443/admin"));
  EXPECT_FALSE(is_service_document("https://localhost:8443", "https://localhost:8444/admin"));
  EXPECT_FALSE(is_service_document("https://localhost:8443", "http://localhost:8443/admin"));
  // A broken origin setting is nobody's.
  EXPECT_FALSE(is_service_document("", "https://svc.example/"));
}

}  // namespace
}  // namespace quillora
