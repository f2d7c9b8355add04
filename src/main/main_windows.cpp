// The Windows entry point: the build's fixed settings, the embedded assets
// and the application's rules, run on the Win32 shell. Reads no arguments
// and no environment of its own; the command line only goes to a running
// copy.
#include <windows.h>

#include "main/program.h"
#include "shell/windows/run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return quillora::shell::windows::run(quillora::program_run_options(), GetCommandLineW());
}
