// The entry point: the build's fixed settings, the embedded assets and the
// application's rules, run on the GTK/WebKit window shell. Reads no
// arguments and no environment of its own.
#include <cstdio>

#include "main/program.h"
#include "shell/gtk/run.h"
#include "shell/gtk/start_failure.h"

int main() {
  auto status = quillora::gtk::run(quillora::program_run_options());
  if (!status) {
    std::fprintf(stderr, "no se pudo abrir Quillora: %s\n", status.error().message.c_str());
    std::fflush(stderr);
    quillora::gtk::show_start_failure(status.error().message);
    return 1;
  }
  return status.value();
}
