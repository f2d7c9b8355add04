// The program's folders as the system names them, and the profile lock.
#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "shell/windows/known_folders.h"
#include "shell/windows/profile_lock.h"
#include "test_process.h"

namespace quillora::shell::windows {
namespace {

using namespace std::chrono_literals;

// Checks folder lookup and the profile lock against the real system. This helper asks the shell
// directly, giving an expected path that does not come from the code under test. The lock tests
// take one folder's lock again while it is held, by this process or by a helper process, and read
// the failure value to tell a held lock from other trouble. The lock lasts as long as the returned
// object or the process that owns it.
std::filesystem::path local_app_data() {
  PWSTR path = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)));
  // The pointer may be null after a failed call, and building a path from null is undefined, so an
  // empty text stands in.
  std::filesystem::path folder(path ? path : L"");
  CoTaskMemFree(path);
  return folder;
}

TEST(KnownFolders, TheProfileIsNamedAfterTheIdentifierUnderLocalAppData) {
  auto profile = profile_folder(L"com.example.app.desktop");
  ASSERT_TRUE(profile);
  EXPECT_EQ(*profile, local_app_data() / L"com.example.app.desktop");
  EXPECT_FALSE(std::filesystem::exists(*profile)) << "naming the folder must not make it";
}

TEST(KnownFolders, AnIdentifierThatIsNotOneFolderNameHasNoProfile) {
  // Each is empty, a dot name, or holds a separator or a character Windows forbids in names.
  // Appending "c:x" to a path would even replace the base, as it names a drive.
  for (const wchar_t* id : {L"", L".", L"..", L"a\\b", L"a/b", L"c:x", L"a*b", L"a?b", L"a|b",
                            L"a<b", L"a>b", L"a\"b"}) {
    EXPECT_FALSE(profile_folder(id)) << std::filesystem::path(id).string();
  }
}

TEST(KnownFolders, DownloadsIsTheUsersOwnFolderAndExists) {
  auto downloads = downloads_folder();
  ASSERT_TRUE(downloads);
  EXPECT_TRUE(std::filesystem::is_directory(*downloads));
  EXPECT_EQ(downloads->filename(), L"Downloads");
  // Under the user's profile, not a public folder.
  PWSTR home = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &home)));
  std::wstring home_text = home;
  CoTaskMemFree(home);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(downloads->wstring().rfind(home_text, 0), 0u) << downloads->string();
}

TEST(ProfileLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto folder = test::fresh_folder(L"lock");
  ProfileLock::Failure failure;
  auto first = ProfileLock::take(folder, failure);
  // failure starts without a value; take sets it on success too, as the next check needs.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(failure, ProfileLock::Failure::kNone);
  EXPECT_EQ(ProfileLock::take(folder, failure), nullptr);
  EXPECT_EQ(failure, ProfileLock::Failure::kHeld);
  first.reset();
  // The returned lock is a temporary and is let go again at the end of this statement.
  EXPECT_NE(ProfileLock::take(folder, failure), nullptr);
}

TEST(ProfileLock, AnotherProcessHoldingItKeepsThisOneOff) {
  auto folder = test::fresh_folder(L"lock-process");
  auto ready = folder / L"ready";
  // The helper writes the ready file once it has the lock and then holds it for 3 seconds, so the
  // refused take has to happen within that time.
  test::Process holder(test::quoted(test::probe()) + L" lock " + test::quoted(folder) + L" " +
                       test::quoted(ready) + L" 3");
  ASSERT_TRUE(test::wait_for_file(ready, 20s));
  ProfileLock::Failure failure;
  EXPECT_EQ(ProfileLock::take(folder, failure), nullptr);
  EXPECT_EQ(failure, ProfileLock::Failure::kHeld);
  // The system lets go when the holder ends, however it ends.
  EXPECT_EQ(holder.wait(20s), 0u);
  EXPECT_NE(ProfileLock::take(folder, failure), nullptr);
}

TEST(ProfileLock, AMissingFolderIsNotTakenForAHeldLock) {
  auto folder = test::fresh_folder(L"lock-missing") / L"absent";
  ProfileLock::Failure failure;
  EXPECT_EQ(ProfileLock::take(folder, failure), nullptr);
  EXPECT_EQ(failure, ProfileLock::Failure::kOther);
}

}  // namespace
}  // namespace quillora::shell::windows
