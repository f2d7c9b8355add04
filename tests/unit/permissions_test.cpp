/*
 * Checks how a JSON grant becomes permission rows, and how those rows decide whether a command
 * sent by a page in a window may run. Permissions::built_in resolves the embedded grant and
 * Permissions::resolve one passed as text; both take the service and asset origins and return
 * either the permissions or an error. The tests compare the resolved rows, then put commands, page
 * addresses and window labels to check, and end with denied rows and malformed grants.
 */
#include "app/permissions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace quillora {
namespace {

// The two origins the grants are resolved against: pages under kService match rows with a remote
// pattern, pages under kAssets match rows marked local.
constexpr const char* kService = "https://app.example.com";
constexpr const char* kAssets = "quillora://app";

Permissions built_in() {
  auto p = Permissions::built_in(kService, kAssets);
  // This is EXPECT because GoogleTest's ASSERT macros return without a value, which a function
  // returning Permissions cannot do.
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().message);
  return std::move(p.value());
}

// The embedded grant resolves to one row per command, for service pages in
// the windows `main` and `conv-*` but the inbox state's (main only), and no
// denied rows. The start page sends no command, so the local asset origin is
// granted none.
TEST(Permissions, BuiltInGrantResolvesToTheCommandTable) {
  using Row = std::tuple<std::string, bool, std::string, std::set<std::string>>;
  const auto permissions = built_in();
  // Sets keep the comparison independent of the order of the rows and of the windows within a row.
  std::set<Row> got;
  for (const auto& row : permissions.rows()) {
    got.emplace(row.command, row.allow, row.remote ? row.remote_text : "local",
                std::set<std::string>(row.windows.begin(), row.windows.end()));
  }
  const std::set<std::string> windows = {"conv-*", "main"};
  const std::string remote = std::string(kService) + "/*";
  const std::set<Row> want = {
      {"notify_message", true, remote, windows},
      {"open_conversation", true, remote, windows},
      {"set_unread", true, remote, windows},
      // Only the main window's poll tells the inbox's state.
      {"set_inbox_state", true, remote, {"main"}},
  };
  EXPECT_EQ(got, want);
  // The set merges identical rows, so the count is compared as well, to catch a command that
  // resolved twice.
  EXPECT_EQ(permissions.rows().size(), want.size());
}

// A call passes when command, page origin and window label all fit one row. The origin is compared
// by scheme, host and port, so http, port 8443 and a subdomain are each refused. Text before an @
// is user information, not the host, so the page at evil.net is refused although its address
// begins with the service's name.
TEST(Permissions, OnlyTheThreeCommandsFromServiceOrStartPagesInAppWindows) {
  const auto permissions = built_in();
  struct Case {
    std::string command, page, window;
    bool allowed;
  };
  // Labels and commands are matched exactly, including case: "Main" and "main2" are not "main",
  // and "set_unrea" is no command. The star in "conv-*" may stand for nothing, so "conv-" passes,
  // but the hyphen is required and "conv" fails.
  const std::vector<Case> cases = {
      {"notify_message", "https://app.example.com/admin/conversations", "main", true},
      {"set_unread", "https://app.example.com/admin", "main", true},
      {"open_conversation", "https://app.example.com/admin/conversations/7", "conv-7", true},
      {"open_conversation", "https://app.example.com/admin", "conv-", true},  // "conv-" + any text
      // The start page, and other pages shown inside the windows.
      {"notify_message", "quillora://app/index.html", "main", false},
      {"set_unread", "quillora://app/", "conv-12", false},
      {"open_conversation", "quillora://app/index.html?next=/admin", "main", false},
      {"notify_message", "https://www.paypal.com/checkout", "main", false},
      {"open_conversation", "https://checkout.stripe.com/pay", "conv-3", false},
      {"set_unread", "https://sub.app.example.com/admin", "main", false},
      {"set_unread", "http://app.example.com/admin", "main", false},
      {"set_unread", "https://app.example.com:8443/admin", "main", false},
      {"set_unread", "https://app.example.com@evil.net/admin", "main", false},
      {"set_unread", "quillora://evil/index.html", "main", false},
      {"set_unread", "quillora://app:1/index.html", "main", false},
      {"set_unread", "other://localhost/index.html", "main", false},
      {"set_unread", "about:blank", "main", false},
      {"set_unread", "data:text/html,x", "main", false},
      {"set_unread", "not a url", "main", false},
      {"set_unread", "", "main", false},
      // Other windows.
      {"set_unread", "https://app.example.com/admin", "Main", false},
      {"set_unread", "https://app.example.com/admin", "main2", false},
      {"set_unread", "https://app.example.com/admin", "conv", false},
      {"set_unread", "https://app.example.com/admin", "popup", false},
      {"set_unread", "https://app.example.com/admin", "", false},
      // Built-in commands of the shell and its facilities, and near names.
      {"plugin:window|close", "https://app.example.com/admin", "main", false},
      {"plugin:window|set_position", "quillora://app/index.html", "main", false},
      {"plugin:opener|open_url", "https://app.example.com/admin", "main", false},
      {"plugin:notification|notify", "https://app.example.com/admin", "main", false},
      {"Set_unread", "https://app.example.com/admin", "main", false},
      {"set_unrea", "https://app.example.com/admin", "main", false},
      {"", "https://app.example.com/admin", "main", false},
      // The inbox state: the service's page in the main window only.
      {"set_inbox_state", "https://app.example.com/admin/conversations", "main", true},
      {"set_inbox_state", "https://app.example.com/login?next=%2Fadmin", "main", true},
      {"set_inbox_state", "https://app.example.com/admin/conversations/7", "conv-7", false},
      {"set_inbox_state", "quillora://app/index.html", "main", false},
      {"set_inbox_state", "https://www.paypal.com/checkout", "main", false},
      {"set_inbox_state", "https://sub.app.example.com/admin", "main", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissions.check(c.command, c.page, c.window), c.allowed)
        << c.command << " from " << c.page << " in " << c.window;
  }
}

// The first grant allows x and y to local pages in main, and the second denies x in the same
// place. Denial wins for x, while y, which no denied row names, still passes.
TEST(Permissions, ADeniedRowOverridesAGrant) {
  const auto resolved = Permissions::resolve(R"({
    "catalogue": {"allow-x": {"allow": ["x", "y"]}, "deny-x": {"deny": ["x"]}},
    "grants": [
      {"permissions": ["allow-x"], "windows": ["main"], "local": true, "remote": []},
      {"permissions": ["deny-x"], "windows": ["main"], "local": true}
    ]})",
                                             kService, kAssets);
  ASSERT_TRUE(resolved.ok()) << resolved.error().message;
  EXPECT_FALSE(resolved.value().check("x", "quillora://app/index.html", "main"));
  EXPECT_TRUE(resolved.value().check("y", "quillora://app/index.html", "main"));
}

// One bad part makes the whole resolve fail, so a caller gets an error and never a partial set of
// rows.
TEST(Permissions, MalformedGrantsAreReportedNotGuessed) {
  // In order: empty text, an array at the top, no grants, grants as an object, a permission the
  // catalogue lacks, an allow that is text instead of a list, a star inside a window label, a
  // local that is text, a remote pattern with a path before its star, and a wildcard in the host.
  const std::vector<std::string> grants = {
      "",
      "[]",
      R"({"catalogue": {}})",
      R"({"catalogue": {}, "grants": {}})",
      R"({"catalogue": {}, "grants": [{"permissions": ["allow-x"], "windows": ["main"]}]})",
      R"({"catalogue": {"allow-x": {"allow": "x"}}, "grants": []})",
      R"({"catalogue": {"allow-x": {"allow": ["x"]}},
          "grants": [{"permissions": ["allow-x"], "windows": ["c*nv"]}]})",
      R"({"catalogue": {"allow-x": {"allow": ["x"]}},
          "grants": [{"permissions": ["allow-x"], "windows": ["main"], "local": "yes"}]})",
      R"({"catalogue": {"allow-x": {"allow": ["x"]}},
          "grants": [{"permissions": ["allow-x"], "windows": ["main"],
                      "remote": ["__QUILLORA_SERVICE_ORIGIN__/admin/*"]}]})",
      R"({"catalogue": {"allow-x": {"allow": ["x"]}},
          "grants": [{"permissions": ["allow-x"], "windows": ["main"],
                      "remote": ["https://*.example.com/*"]}]})",
  };
  for (const auto& grant : grants) {
    EXPECT_FALSE(Permissions::resolve(grant, kService, kAssets).ok()) << grant;
  }
  // The embedded grant resolves with kAssets in the tests above, so the failure here comes from
  // the asset origin alone.
  EXPECT_FALSE(Permissions::built_in(kService, "not an origin").ok());
}

}  // namespace
}  // namespace quillora
