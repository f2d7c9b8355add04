#include "shell/gtk/run.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <memory>
#include <optional>

#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/notification_click.h"
#include "shell/gtk/private_folders.h"
#include "shell/gtk/process_environment.h"
#include "shell/gtk/profile_lock.h"
#include "shell/gtk/signal_connections.h"
#include "shell/gtk/teardown_trace.h"
#include "shell/gtk/ui_thread.h"
#include "shell/gtk/web_context.h"
#ifdef QUILLORA_TEST_HOOKS
#include "shell/gtk/test_hooks/test_control.h"
#endif

namespace quillora::gtk {
namespace {

// What one run owns. Destroyed in reverse order once the event loop has
// returned: the delegate first (its poll thread stops and joins), then the
// shell, which the delegate's rules reach.
struct Running {
  const shell::RunOptions* options = nullptr;
  std::unique_ptr<ProfileLock> profile_lock;  // released last: no other copy runs before
  std::unique_ptr<GtkShell> shell;
  std::unique_ptr<shell::AppDelegate> delegate;
#ifdef QUILLORA_TEST_HOOKS
  std::unique_ptr<TestControl> test_control;
#endif
  shell::Expected<void> started;  // an error stops the program with it

  ~Running() { shut_down(); }
  // Idempotent: safe after a failed start and again at the end of run().
  void shut_down() {
#ifdef QUILLORA_TEST_HOOKS
    test_control.reset();
#endif
    if (shell) shell->set_delegate(nullptr);
    delegate.reset();
    shell.reset();
  }
};

shell::Expected<void> start(GtkApplication* app, Running& r) {
  // Before anything is written into them, also when an earlier run or
  // another program left them readable by others.
  auto folders = make_private_folders(r.options->app_id);
  if (!folders) return folders.error();
  g_autofree char* profile =
      g_build_filename(g_get_user_data_dir(), r.options->app_id.c_str(), nullptr);
  auto lock = lock_profile(profile);
  if (!lock) return lock.error();
  r.profile_lock = std::move(lock.value());
  auto context = make_web_context(*r.options);
  if (!context) return context.error();
  r.shell = std::make_unique<GtkShell>(app, context.value(), *r.options);
  r.delegate = r.options->make_delegate(*r.shell);
  if (!r.delegate) return shell::Error{"la aplicación no se pudo crear"};
  r.shell->set_delegate(r.delegate.get());
#ifdef QUILLORA_TEST_HOOKS
  r.test_control = start_test_control(*r.shell);
#endif
  return r.delegate->setup();
}

// Destroys every window of the application; with the last one gone the
// event loop returns.
void close_all_windows(GtkApplication* app) {
  for (GList* w = gtk_application_get_windows(app); w;) {
    GList* next = w->next;
    gtk_widget_destroy(GTK_WIDGET(w->data));
    w = next;
  }
}

// SIGTERM (a session logging out) and SIGINT end the program as closing its
// windows does: geometry saved, everything destroyed in order.
gboolean on_terminate(gpointer app) {
  close_all_windows(GTK_APPLICATION(app));
  g_application_quit(G_APPLICATION(app));
  return G_SOURCE_CONTINUE;
}

// The first start runs the setup step; every later start of the program
// arrives here too, handed over by the single-instance guard.
int on_command_line(GApplication* app, GApplicationCommandLine*, gpointer data) {
  auto& r = *static_cast<Running*>(data);
  if (r.delegate) {
    r.delegate->second_instance();
    return 0;
  }
  if (!r.started) return 1;
  // Keep the application alive while setup runs without a window yet.
  g_application_hold(app);
  r.started = start(GTK_APPLICATION(app), r);
  g_application_release(app);
  if (!r.started) {
    close_all_windows(GTK_APPLICATION(app));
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
  // Before GTK starts threads or GLib reads its folders.
  auto environment = settle_process_environment(options.app_id);
  if (!environment) return environment.error();
  g_autoptr(GtkApplication) app =
      gtk_application_new(options.app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  Running r;
  r.options = &options;
  SignalConnections app_signals;  // dropped before `r`, which they point at
  app_signals.connect(app, "command-line", G_CALLBACK(on_command_line), &r);
  // The application is activated by a click on one of its notifications (or
  // by a desktop launcher while it runs): as for a later start, the running
  // instance comes to the front.
  app_signals.connect(app, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                        auto& running = *static_cast<Running*>(data);
                        if (running.delegate) running.delegate->second_instance();
                      }),
                      &r);
  // A click on a notification or one of its buttons goes to the rules.
  NotificationClick notification_click(
      G_APPLICATION(app), [&r](shell::NotificationAction action, std::string_view target) {
        if (r.delegate) r.delegate->notification_action(action, target);
      });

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
  const guint sources[] = {g_unix_signal_add(SIGTERM, on_terminate, app),
                           g_unix_signal_add(SIGINT, on_terminate, app)};
  ui_thread_started();
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  ui_thread_stopped();
  for (const guint source : sources) g_source_remove(source);
  r.shut_down();
  trace_teardown("complete");
  if (!r.started) return r.started.error();
  return status;
}

}  // namespace quillora::gtk
