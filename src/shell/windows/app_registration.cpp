/*
 * Builds the current user's notification identity and puts it in place through the registry and a
 * shell link. this_program_registration gathers the values; register_app writes the registry
 * strings, then reads the shortcut back with read_registration and rewrites it when it does not
 * match. The class id ties the parts together: it is derived from the application identifier, so
 * the registry and the shortcut name the same class from run to run. The shell-link calls need COM
 * initialised on the calling thread.
 */
#include "shell/windows/app_registration.h"

#include <bcrypt.h>
#include <objbase.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "shell/windows/toast_abi.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {
namespace {

using Microsoft::WRL::ComPtr;

// The namespace of the program's toast activator class ids.
constexpr std::array<unsigned char, 16> kClsidNamespace = {
    0x6b, 0x1d, 0x3e, 0x52, 0x94, 0x0a, 0x4c, 0x61, 0x8f, 0x27, 0xd5, 0x30, 0x7e, 0x49, 0xa2, 0xc8};

std::optional<std::array<unsigned char, 20>> sha1(const std::vector<unsigned char>& data) {
  std::array<unsigned char, 20> digest{};
  {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0)))
      return std::nullopt;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)) &&
              BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<unsigned char*>(data.data()),
                                            static_cast<ULONG>(data.size()), 0)) &&
              BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), digest.size(), 0));
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) return std::nullopt;
  }
  return digest;
}

std::wstring key_path_of_class(const GUID& clsid) {
  return L"Software\\Classes\\CLSID\\" + clsid_text(clsid);
}

std::wstring key_path_of_app_id(const std::wstring& app_user_model_id) {
  return L"Software\\Classes\\AppUserModelId\\" + app_user_model_id;
}

// Asks twice: the first call learns the size in bytes, the second fills the buffer. A missing
// value, one of another type and a failed read come back as an empty string, just as an empty
// value does.
std::wstring read_string(const std::wstring& key, const wchar_t* name) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size < sizeof(wchar_t))
    return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(),
                   &size) != ERROR_SUCCESS)
    return {};
  // The size counts the terminating zero, so the text is cut there; otherwise write_string would
  // see a difference between equal texts.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

// Leaves a value that already reads the same untouched. A null name means the key's default value.
// The size passed is in bytes and includes the terminating zero: eight characters make (8 + 1) * 2
// = 18.
bool write_string(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  if (read_string(key, name) == value) return true;
  const LSTATUS status =
      RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) {
    std::fprintf(stderr, "quillora: registry %s: error %ld\n", utf8(key).c_str(),
                 static_cast<long>(status));
  }
  return status == ERROR_SUCCESS;
}

// The quotes keep a path with spaces in one piece when the system starts the command.
std::wstring local_server_command(const std::filesystem::path& program) {
  return L"\"" + program.wstring() + L"\"";
}

// Compares the target as a file, not as text, so another spelling of the same path still matches.
// A target that cannot be found gives false rather than an exception, and register_app then writes
// the shortcut anew.
bool shortcut_matches(const AppRegistration& registration, const RegisteredState& state) {
  std::error_code error;
  return state.shortcut_app_id == registration.app_user_model_id && state.shortcut_clsid &&
         IsEqualGUID(*state.shortcut_clsid, registration.activator_clsid) &&
         std::filesystem::equivalent(state.shortcut_target, registration.program, error);
}

// Each step on the link runs only while hr is a success, so the first failure skips the rest and
// is the code printed at the end.
bool write_shortcut(const AppRegistration& registration) {
  ComPtr<IShellLinkW> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.GetAddressOf()));
  if (SUCCEEDED(hr)) hr = link->SetPath(registration.program.c_str());
  if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(registration.program.parent_path().c_str());
  if (SUCCEEDED(hr)) hr = link->SetIconLocation(registration.program.c_str(), 0);
  if (SUCCEEDED(hr)) hr = link->SetDescription(registration.display_name.c_str());
  ComPtr<IPropertyStore> properties;
  if (SUCCEEDED(hr))
    hr = link->QueryInterface(IID_IPropertyStore,
                              reinterpret_cast<void**>(properties.GetAddressOf()));
  if (SUCCEEDED(hr)) {
    // The variant only borrows the string's memory, so it must not be cleared: PropVariantClear
    // would free what the registration owns.
    PROPVARIANT id{};
    id.vt = VT_LPWSTR;
    id.pwszVal = const_cast<wchar_t*>(registration.app_user_model_id.c_str());
    hr = properties->SetValue(toast_abi::PKEY_AppUserModel_ID, id);
  }
  if (SUCCEEDED(hr)) {
    GUID clsid = registration.activator_clsid;
    PROPVARIANT activator{};
    activator.vt = VT_CLSID;
    activator.puuid = &clsid;
    hr = properties->SetValue(toast_abi::PKEY_AppUserModel_ToastActivatorCLSID, activator);
  }
  // Has to come before Save, as the properties are part of the link that is written to the file.
  if (SUCCEEDED(hr)) hr = properties->Commit();
  ComPtr<IPersistFile> file;
  if (SUCCEEDED(hr))
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.GetAddressOf()));
  if (SUCCEEDED(hr)) {
    std::error_code error;
    std::filesystem::create_directories(registration.shortcut.parent_path(), error);
    hr = file->Save(registration.shortcut.c_str(), TRUE);
  }
  if (FAILED(hr)) {
    std::fprintf(stderr, "quillora: the Start-menu shortcut could not be written: 0x%08lX\n",
                 static_cast<unsigned long>(hr));
  }
  return SUCCEEDED(hr);
}

}  // namespace

std::optional<GUID> toast_activator_clsid(std::wstring_view app_user_model_id) {
  std::vector<unsigned char> name(kClsidNamespace.begin(), kClsidNamespace.end());
  const std::string id = utf8(app_user_model_id);
  name.insert(name.end(), id.begin(), id.end());
  const auto digest = sha1(name);
  if (!digest) return std::nullopt;
  // The digest has 20 bytes and a class id takes 16, so the last four are dropped. The masks then
  // overwrite the version and variant bits: 0xA7 in byte 6 becomes 0x57, and 0xE1 in byte 8
  // becomes 0xA1.
  std::array<unsigned char, 16> b{};
  std::copy_n(digest->begin(), 16, b.begin());
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x50);  // version 5: SHA-1, by name
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  GUID clsid{};
  // GUID keeps its first three fields as integers, so the bytes are joined highest first: 12 34 56
  // 78 becomes 0x12345678, and clsid_text prints the digits in byte order.
  clsid.Data1 = (static_cast<unsigned long>(b[0]) << 24) |
                (static_cast<unsigned long>(b[1]) << 16) | (static_cast<unsigned long>(b[2]) << 8) |
                b[3];
  clsid.Data2 = static_cast<unsigned short>((b[4] << 8) | b[5]);
  clsid.Data3 = static_cast<unsigned short>((b[6] << 8) | b[7]);
  std::copy_n(b.begin() + 8, 8, clsid.Data4);
  return clsid;
}

std::wstring clsid_text(const GUID& clsid) {
  wchar_t text[40];
  std::swprintf(text, 40, L"{%08lX-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(clsid.Data1), clsid.Data2, clsid.Data3, clsid.Data4[0],
                clsid.Data4[1], clsid.Data4[2], clsid.Data4[3], clsid.Data4[4], clsid.Data4[5],
                clsid.Data4[6], clsid.Data4[7]);
  return text;
}

std::optional<AppRegistration> this_program_registration(const std::wstring& app_user_model_id) {
  AppRegistration registration;
  registration.app_user_model_id = app_user_model_id;
  registration.display_name = L"Quillora";
  const auto clsid = toast_activator_clsid(app_user_model_id);
  if (!clsid) return std::nullopt;
  registration.activator_clsid = *clsid;
  std::wstring program(MAX_PATH, L'\0');
  // A path that does not fit is cut and the buffer's full size returned, so only a smaller count
  // proves that the whole path arrived. Until then the buffer doubles: 260, 520, 1040.
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (n == 0) return std::nullopt;
    if (n < program.size()) {
      program.resize(n);
      break;
    }
    program.resize(program.size() * 2);
  }
  registration.program = program;
  PWSTR programs = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Programs, KF_FLAG_CREATE, nullptr, &programs))) {
    CoTaskMemFree(programs);
    return std::nullopt;
  }
  registration.shortcut = std::filesystem::path(programs) / L"Quillora.lnk";
  CoTaskMemFree(programs);
  return registration;
}

// Whatever cannot be read stays empty in the result. A shortcut that is missing or does not load
// leaves its fields empty, and shortcut_matches then turns it down.
RegisteredState read_registration(const AppRegistration& registration) {
  RegisteredState state;
  state.local_server =
      read_string(key_path_of_class(registration.activator_clsid) + L"\\LocalServer32", nullptr);
  state.custom_activator =
      read_string(key_path_of_app_id(registration.app_user_model_id), L"CustomActivator");
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.GetAddressOf()))) ||
      FAILED(
          link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.GetAddressOf()))) ||
      FAILED(file->Load(registration.shortcut.c_str(), STGM_READ)))
    return state;
  wchar_t target[MAX_PATH] = {};
  if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)))
    state.shortcut_target = target;
  ComPtr<IPropertyStore> properties;
  if (FAILED(link->QueryInterface(IID_IPropertyStore,
                                  reinterpret_cast<void**>(properties.GetAddressOf()))))
    return state;
  PROPVARIANT value;
  PropVariantInit(&value);
  // The type is checked before the union is read, and the text is copied out before the clear
  // frees it. The clear also empties the variant for the next GetValue.
  if (SUCCEEDED(properties->GetValue(toast_abi::PKEY_AppUserModel_ID, &value)) &&
      value.vt == VT_LPWSTR && value.pwszVal)
    state.shortcut_app_id = value.pwszVal;
  PropVariantClear(&value);
  if (SUCCEEDED(properties->GetValue(toast_abi::PKEY_AppUserModel_ToastActivatorCLSID, &value)) &&
      value.vt == VT_CLSID && value.puuid)
    state.shortcut_clsid = *value.puuid;
  PropVariantClear(&value);
  return state;
}

bool register_app(const AppRegistration& registration) {
  const std::wstring class_key = key_path_of_class(registration.activator_clsid);
  const std::wstring app_key = key_path_of_app_id(registration.app_user_model_id);
  bool ok = write_string(class_key, nullptr, registration.display_name);
  // The write stands to the left of the && so that it runs even after an earlier one failed; ok
  // still keeps that failure.
  ok = write_string(class_key + L"\\LocalServer32", nullptr,
                    local_server_command(registration.program)) &&
       ok;
  ok = write_string(app_key, L"DisplayName", registration.display_name) && ok;
  ok = write_string(app_key, L"CustomActivator", clsid_text(registration.activator_clsid)) && ok;
  if (!shortcut_matches(registration, read_registration(registration)))
    ok = write_shortcut(registration) && ok;
  return ok;
}

// Belongs early in the start, before the program shows its first window.
bool set_process_app_id(const std::wstring& app_user_model_id) {
  return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(app_user_model_id.c_str()));
}

}  // namespace quillora::shell::windows
