#include "app/restart_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillora {
namespace {

using namespace std::chrono_literals;

struct Case {
  std::string name;
  // Seconds after the start at which the thing fails, and whether it may be
  // restarted then (3 restarts a minute).
  std::vector<std::pair<int, bool>> failures;
};

TEST(RestartGuard, AllowsThreeRestartsInAnyMinute) {
  // clang-format off
  const std::vector<Case> cases = {
      {"three quick failures restart, the fourth waits",
       {{0, true}, {1, true}, {2, true}, {3, false}}},
      {"refusals do not count as restarts",
       {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {60, true}, {61, true}, {62, true},
        {63, false}}},
      {"a restart a full minute ago no longer counts",
       {{0, true}, {10, true}, {20, true}, {60, true}}},
      {"one second short of the minute still counts",
       {{0, true}, {10, true}, {20, true}, {59, false}}},
      {"failures spread out always restart",
       {{0, true}, {30, true}, {60, true}, {90, true}, {120, true}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartGuard guard(3, 60s);
    const auto start = RestartGuard::Clock::time_point{} + 1000s;
    for (const auto& [at, allowed] : c.failures) {
      EXPECT_EQ(guard.allow(start + std::chrono::seconds(at)), allowed)
          << "failure at " << at << " s";
    }
  }
}

TEST(RestartGuard, ResetByTheUserStartsCountingAgain) {
  RestartGuard guard(3, 60s);
  const auto t = RestartGuard::Clock::time_point{} + 1000s;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(guard.allow(t));
  EXPECT_FALSE(guard.allow(t + 1s));
  guard.reset();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(guard.allow(t + 2s));
  EXPECT_FALSE(guard.allow(t + 3s));
}

}  // namespace
}  // namespace quillora
