/*
 * Registers this test program for toast activation under a test identity, then reads the per-user
 * registry and the shortcut back to compare them. The registration is damaged in several ways and
 * must be whole again after another register_app. The last test starts the real program where it
 * cannot run and expects no trace of it. The tests write to the current user's real registry, so
 * they clear their keys themselves.
 */
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/windows/app_registration.h"

namespace quillora::shell::windows {
namespace {

namespace fs = std::filesystem;

// Holds COM open on this thread for one test. Declare it first, so that whatever uses COM is gone
// before CoUninitialize runs.
class ComForTest {
 public:
  ComForTest() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComForTest() { CoUninitialize(); }
};

// Reads one text value under HKEY_CURRENT_USER; a null name reads the key's default value. A
// missing key, another type or a text too long for the buffer all give "(none)", so a test can
// compare without handling errors.
std::wstring registry_text(const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024] = {};
  // RegGetValueW takes the size in bytes, not in characters.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return L"(none)";
  return value;
}

std::wstring class_key(const GUID& clsid) {
  return L"Software\\Classes\\CLSID\\" + clsid_text(clsid);
}
std::wstring app_key(const std::wstring& id) { return L"Software\\Classes\\AppUserModelId\\" + id; }

// Wine writes shortcut files without their property store (the
// AppUserModelID and toast activator properties read back empty), so there
// only the shortcut's target can be checked; Windows keeps them.
bool shortcut_properties_kept() {
  // Only Wine's ntdll exports this function. The static keeps the answer for the whole run, and
  // told limits the note to one line.
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (wine) {
    static bool told = false;
    if (!told) std::printf("note: Wine keeps no shortcut properties; only the target is checked\n");
    told = true;
  }
  return !wine;
}

fs::path test_folder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  fs::path folder = fs::path(temp) / name;
  // Removes what an earlier run left behind, so each test starts with an empty folder.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The registration of this test program under an identity of its own.
AppRegistration test_registration(const fs::path& folder) {
  AppRegistration r;
  r.app_user_model_id = L"test.quillora.registration";
  r.display_name = L"Quillora";
  r.activator_clsid = *toast_activator_clsid(r.app_user_model_id);
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  r.program = program;
  // The Programs folder does not exist yet, so register_app has to create it.
  r.shortcut = folder / L"Programs" / L"Quillora.lnk";
  return r;
}

void expect_registered(const AppRegistration& r) {
  // The default value holds the command line; the quotes keep a path with spaces in one piece.
  EXPECT_EQ(registry_text(class_key(r.activator_clsid) + L"\\LocalServer32", nullptr),
            L"\"" + r.program.wstring() + L"\"");
  EXPECT_EQ(registry_text(app_key(r.app_user_model_id), L"CustomActivator"),
            clsid_text(r.activator_clsid));
  EXPECT_EQ(registry_text(app_key(r.app_user_model_id), L"DisplayName"), L"Quillora");
  const RegisteredState state = read_registration(r);
  std::error_code error;
  // Compares the files and not the spelling of their paths, which may differ for the same file.
  // With the error argument a missing target gives false instead of an exception.
  EXPECT_TRUE(fs::equivalent(state.shortcut_target, r.program, error)) << state.shortcut_target;
  if (!shortcut_properties_kept()) return;
  EXPECT_EQ(state.shortcut_app_id, r.app_user_model_id);
  // ASSERT leaves only this helper, but that is enough to keep the next line from reading an empty
  // optional.
  ASSERT_TRUE(state.shortcut_clsid.has_value());
  EXPECT_TRUE(IsEqualGUID(*state.shortcut_clsid, r.activator_clsid));
}

// Takes away the registry keys only; the shortcut stays in the test's folder.
void remove_registration(const AppRegistration& r) {
  RegDeleteTreeW(HKEY_CURRENT_USER, class_key(r.activator_clsid).c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, app_key(r.app_user_model_id).c_str());
}

TEST(AppRegistration, ClassIdIsNamedAfterTheIdentity) {
  const auto a = toast_activator_clsid(L"example.service.desktop");
  const auto again = toast_activator_clsid(L"example.service.desktop");
  const auto other = toast_activator_clsid(L"example.other.desktop");
  ASSERT_TRUE(a && again && other);
  EXPECT_TRUE(IsEqualGUID(*a, *again));
  EXPECT_FALSE(IsEqualGUID(*a, *other));
  EXPECT_EQ(a->Data3 >> 12, 5);         // a name-based SHA-1 UUID
  EXPECT_EQ(a->Data4[0] & 0xC0, 0x80);  // of the RFC 4122 variant
  const std::wstring text = clsid_text(*a);
  // 36 characters of the id and two braces.
  ASSERT_EQ(text.size(), 38u);
  EXPECT_EQ(text.front(), L'{');
  EXPECT_EQ(text.back(), L'}');
  GUID parsed{};
  ASSERT_EQ(CLSIDFromString(text.c_str(), &parsed), NOERROR);
  EXPECT_TRUE(IsEqualGUID(parsed, *a));
}

TEST(AppRegistration, WritesTheClassTheIdentityAndTheShortcut) {
  ComForTest com;
  const auto r = test_registration(test_folder(L"quillora-registration-write"));
  // Keys left by an earlier run would let the checks pass without anything being written.
  remove_registration(r);
  ASSERT_TRUE(register_app(r));
  expect_registered(r);
  remove_registration(r);
}

TEST(AppRegistration, RepairsWhatChangedAndLeavesAnIntactShortcutAlone) {
  ComForTest com;
  const fs::path folder = test_folder(L"quillora-registration-repair");
  const auto r = test_registration(folder);
  ASSERT_TRUE(register_app(r));

  // Same identity, class and shortcut as r, but another program path, so registering it overwrites
  // r's entries.
  AppRegistration moved = r;  // an older install elsewhere
  moved.program = folder / L"old" / L"quillora.exe";
  // Another identity with the class id derived from it.
  AppRegistration foreign = r;
  foreign.app_user_model_id = L"someone.else";
  foreign.activator_clsid = *toast_activator_clsid(foreign.app_user_model_id);
  struct Damage {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Damage> damages = {
      {"class removed",
       [&] { RegDeleteTreeW(HKEY_CURRENT_USER, class_key(r.activator_clsid).c_str()); }},
      {"identity removed",
       [&] { RegDeleteTreeW(HKEY_CURRENT_USER, app_key(r.app_user_model_id).c_str()); }},
      {"shortcut removed", [&] { fs::remove(r.shortcut); }},
      {"program moved",
       [&] {
         // The copy makes the old path a real file, so the shortcut points at a program that
         // exists but is the wrong one.
         fs::create_directories(moved.program.parent_path());
         CopyFileW(r.program.c_str(), moved.program.c_str(), FALSE);
         ASSERT_TRUE(register_app(moved));
       }},
      {"shortcut of another identity",
       [&] {
         // Writes the shortcut anew for the other identity, then removes that identity's keys.
         // Only the file still carries the wrong identity.
         fs::remove(r.shortcut);
         AppRegistration other = foreign;
         other.shortcut = r.shortcut;
         register_app(other);
         RegDeleteTreeW(HKEY_CURRENT_USER, app_key(foreign.app_user_model_id).c_str());
         RegDeleteTreeW(HKEY_CURRENT_USER, class_key(foreign.activator_clsid).c_str());
       }},
  };
  // The cases run one after another on the same registration; each starts from what the repair
  // before it restored.
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    damage.apply();
    ASSERT_TRUE(register_app(r));
    expect_registered(r);
  }

  // Intact: the shortcut file is not written again (where its properties
  // can be read back to tell that it is intact).
  if (!shortcut_properties_kept()) {
    remove_registration(r);
    return;
  }
  WIN32_FILE_ATTRIBUTE_DATA before{}, after{};
  ASSERT_TRUE(GetFileAttributesExW(r.shortcut.c_str(), GetFileExInfoStandard, &before));
  // Leaves time between the two readings, so that a second write would show in the file's time.
  Sleep(50);
  ASSERT_TRUE(register_app(r));
  ASSERT_TRUE(GetFileAttributesExW(r.shortcut.c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime), 0);
  remove_registration(r);
}

// The program registers once its web view has started; a start that cannot
// run (no runtime, as here) ends in its dialog having registered nothing, so
// no shortcut or class points at a program that cannot start.
TEST(AppRegistration, AStartThatCannotRunRegistersNothing) {
  ComForTest com;
  // The empty wide literal in front turns the macro's text into a wide string when the two are
  // joined.
  const std::wstring id = L"" QUILLORA_TEST_APP_ID;
  const auto expected = this_program_registration(id);
  ASSERT_TRUE(expected);
  AppRegistration r = *expected;
  // Everything but the path comes from this_program_registration; the path is that of the program
  // started below, with backslashes.
  r.program = fs::path(L"" QUILLORA_TEST_PROGRAM).make_preferred();
  remove_registration(r);
  fs::remove(r.shortcut);

  const fs::path dialog = test_folder(L"quillora-registration-start") / L"dialog.txt";
  // The child inherits this environment, as CreateProcessW is given none of its own. It must be
  // set before the start and is cleared afterwards, so that no later process sees it.
  SetEnvironmentVariableW(L"QUILLORA_TEST_DIALOG_FILE", dialog.c_str());
  // CreateProcessW may write into the command line, so it needs a buffer that can be changed.
  std::wstring command = L"\"" + r.program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(r.program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  // Waits at most a minute, so a program that keeps running fails the test instead of blocking it.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  SetEnvironmentVariableW(L"QUILLORA_TEST_DIALOG_FILE", nullptr);
  EXPECT_NE(code, 0u);
  EXPECT_TRUE(fs::exists(dialog));
  EXPECT_EQ(registry_text(class_key(r.activator_clsid) + L"\\LocalServer32", nullptr), L"(none)");
  EXPECT_EQ(registry_text(app_key(id), L"CustomActivator"), L"(none)");
  EXPECT_FALSE(fs::exists(r.shortcut));
}

}  // namespace
}  // namespace quillora::shell::windows
