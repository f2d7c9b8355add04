// One copy per session, with real processes: a later start hands its command
// line to the running copy and ends with status 0.
#include "shell/windows/single_instance.h"

#include <gtest/gtest.h>

#include "test_process.h"

namespace quillora::shell::windows {
namespace {

using namespace std::chrono_literals;
using test::Process;

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunningCopyAndEnds) {
  auto folder = test::fresh_folder(L"instance");
  auto ready = folder / L"ready", received = folder / L"received";
  std::wstring app_id = L"test.instance." + std::to_wstring(GetCurrentProcessId());

  Process first(test::quoted(test::probe()) + L" instance " + app_id + L" " + test::quoted(ready) +
                L" " + test::quoted(received));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(test::wait_for_file(ready, 20s)) << "the first copy never claimed the instance";

  Process second(test::quoted(test::probe()) + L" instance " + app_id + L" " +
                 test::quoted(folder / L"ready2") + L" " + test::quoted(folder / L"received2") +
                 L" --abrir \"conversación 42\"");
  EXPECT_EQ(second.wait(20s), 0u);
  EXPECT_EQ(first.wait(20s), 0u) << "the first copy got no hand-over";
  std::string line = test::read_file(received);
  EXPECT_NE(line.find("--abrir \"conversación 42\""), std::string::npos) << line;
  // The later start neither became a first copy nor got a hand-over itself.
  EXPECT_FALSE(std::filesystem::exists(folder / L"ready2"));
  EXPECT_FALSE(std::filesystem::exists(folder / L"received2"));
}

TEST(SingleInstance, CopiesOfDifferentIdentifiersRunSideBySide) {
  std::unique_ptr<SingleInstance> one, two;
  auto id = std::to_wstring(GetCurrentProcessId());
  EXPECT_EQ(SingleInstance::claim(L"test.one." + id, L"", nullptr, one),
            SingleInstance::Outcome::kFirst);
  EXPECT_EQ(SingleInstance::claim(L"test.two." + id, L"", nullptr, two),
            SingleInstance::Outcome::kFirst);
}

TEST(SingleInstance, AHolderThatNeverAnswersIsReportedNotWaitedForeverOn) {
  // The mutex held without the window that takes hand-overs: a copy hung
  // while starting.
  auto id = L"test.mute." + std::to_wstring(GetCurrentProcessId());
  HANDLE mutex = CreateMutexW(nullptr, TRUE, (L"Local\\Quillora.Instance." + id).c_str());
  ASSERT_NE(mutex, nullptr);
  std::unique_ptr<SingleInstance> claim;
  auto outcome = SingleInstance::claim(id, L"x", nullptr, claim, 300ms);
  EXPECT_EQ(outcome, SingleInstance::Outcome::kNoAnswer);
  EXPECT_EQ(claim, nullptr);
  CloseHandle(mutex);
}

}  // namespace
}  // namespace quillora::shell::windows
