#include "shell/windows/start_failure.h"

#include <windows.h>

#include <cstdio>

#include "shell/windows/system_handover.h"
#include "shell/windows/wide_text.h"

namespace quillora::shell::windows {
namespace {

constexpr const char* kOfferDownload = "¿Quiere abrir la página de descarga?";

#ifdef QUILLORA_TEST_HOOKS
// Test builds only: the dialog as text in a file, so that a test under Wine
// reads what the user would see. Answers whether it was written there.
bool write_for_test(const std::string& text, const std::string& detail, bool offers_download) {
  wchar_t name[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"QUILLORA_TEST_DIALOG_FILE", name, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  FILE* file = _wfopen(name, L"ab");
  if (!file) return false;
  std::string record = std::string("title: ") + kDialogTitle + "\ntext: " + text + "\n";
  if (!detail.empty()) record += "detail: " + detail + "\n";
  if (offers_download) record += std::string("offer: ") + kRuntimeDownloadPage + "\n";
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
  return true;
}
#endif

}  // namespace

std::string start_failure_text(const StartFailure& failure) {
  switch (failure.kind) {
    case StartFailure::Kind::kNoRuntime:
      return "Para abrir Quillora hace falta Microsoft Edge WebView2 Runtime, que no está "
             "instalado en este equipo.";
    case StartFailure::Kind::kProfileHeld:
      return "Quillora ya está abierto con este perfil en otra sesión. Ciérrelo allí y vuelva "
             "a intentarlo.";
    case StartFailure::Kind::kNoAnswer:
      return "Quillora ya está abierto, pero no responde. Ciérrelo y vuelva a intentarlo.";
    case StartFailure::Kind::kFolder:
      return "Quillora no pudo crear su carpeta de datos: " + failure.detail;
    case StartFailure::Kind::kEnvironment:
      return "Quillora no pudo iniciar Microsoft Edge WebView2 Runtime (" + failure.detail + ").";
    case StartFailure::Kind::kOther:
      break;
  }
  return "Quillora no se pudo abrir: " + failure.detail;
}

void show_start_failure(const StartFailure& failure) {
  std::string text = start_failure_text(failure);
  bool offers_download = failure.kind == StartFailure::Kind::kNoRuntime;
#ifdef QUILLORA_TEST_HOOKS
  if (write_for_test(text, failure.detail, offers_download)) return;
#endif
  std::wstring title = wide(kDialogTitle);
  if (!offers_download) {
    MessageBoxW(nullptr, wide(text).c_str(), title.c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return;
  }
  std::wstring question = wide(text + "\n\n" + kOfferDownload);
  int answer = MessageBoxW(nullptr, question.c_str(), title.c_str(),
                           MB_YESNO | MB_ICONERROR | MB_SETFOREGROUND);
  if (answer == IDYES && !open_with_system(kRuntimeDownloadPage)) {
    MessageBoxW(
        nullptr,
        wide(std::string("No se pudo abrir ") + kRuntimeDownloadPage + ". Ábrala en su navegador.")
            .c_str(),
        title.c_str(), MB_OK | MB_ICONWARNING);
  }
}

}  // namespace quillora::shell::windows
