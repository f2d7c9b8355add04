#include "shell/gtk/run.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/notification_click.h"
#include "shell/gtk/profile_lock.h"
#include "shell/gtk/ui_thread.h"
#include "shell/gtk/web_context.h"
#ifdef QUILLORA_TEST_HOOKS
#include "shell/gtk/test_control.h"
#endif

namespace quillora::gtk {
namespace {

struct Running {
  const shell::RunOptions* options = nullptr;
  // The shell and the application's delegate are never destroyed: the
  // detached poll thread may still reach them while the process exits.
  GtkShell* shell = nullptr;
  shell::AppDelegate* delegate = nullptr;
  std::unique_ptr<ProfileLock> profile_lock;
  shell::Expected<void> failure;
};

shell::Expected<void> start(GtkApplication* app, Running& r) {
  g_autofree char* profile =
      g_build_filename(g_get_user_data_dir(), r.options->app_id.c_str(), nullptr);
  auto lock = lock_profile(profile);
  if (!lock) return lock.error();
  r.profile_lock = std::move(lock.value());
  auto context = make_web_context(*r.options);
  if (!context) return context.error();
  r.shell = new GtkShell(app, context.value(), *r.options);
  r.delegate = r.options->make_delegate(*r.shell).release();
  if (!r.delegate) return shell::Error{"la aplicación no se pudo crear"};
  r.shell->set_delegate(r.delegate);
#ifdef QUILLORA_TEST_HOOKS
  start_test_control(*r.shell);
#endif
  return r.delegate->setup();
}

// The first start runs the setup step; every later start of the program
// arrives here too, handed over by the single-instance guard.
int on_command_line(GApplication* app, GApplicationCommandLine*, gpointer data) {
  auto& r = *static_cast<Running*>(data);
  if (r.delegate) {
    r.delegate->second_instance();
    return 0;
  }
  if (!r.failure) return 1;
  // Keep the application alive while setup runs without a window yet.
  g_application_hold(app);
  r.failure = start(GTK_APPLICATION(app), r);
  g_application_release(app);
  if (!r.failure) {
    for (GList* w = gtk_application_get_windows(GTK_APPLICATION(app)); w;) {
      GList* next = w->next;
      gtk_widget_destroy(GTK_WIDGET(w->data));
      w = next;
    }
    g_application_quit(app);
    return 1;
  }
  return 0;
}

}  // namespace

shell::Expected<int> run(const shell::RunOptions& options) {
  if (!g_application_id_is_valid(options.app_id.c_str())) {
    return shell::Error{"identificador de aplicación no válido: " + options.app_id};
  }
  g_autoptr(GtkApplication) app =
      gtk_application_new(options.app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  Running r;
  r.options = &options;
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &r);
  // The application is activated by a click on one of its notifications (or
  // by a desktop launcher while it runs): as for a later start, the running
  // instance comes to the front.
  g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                     auto& running = *static_cast<Running*>(data);
                     if (running.delegate) running.delegate->second_instance();
                   }),
                   &r);
  NotificationClick notification_click(G_APPLICATION(app));

  // The window class comes from the program's name (StartupWMClass of the
  // desktop entry).
  g_set_prgname("quillora");

  // Before registering: registering the primary instance initialises GTK,
  // which would end the process on its own without a display.
  if (!gtk_init_check(nullptr, nullptr)) return shell::Error{"no se pudo abrir la pantalla"};
  // The icon is installed under the application identifier.
  gtk_window_set_default_icon_name(options.app_id.c_str());
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    return shell::Error{std::string("no se pudo registrar la aplicación: ") + error->message};
  }

  char arg0[] = "quillora";
  char* argv[] = {arg0, nullptr};
  ui_thread_started();
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  ui_thread_stopped();
  if (!r.failure) return r.failure.error();
  return status;
}

}  // namespace quillora::gtk
