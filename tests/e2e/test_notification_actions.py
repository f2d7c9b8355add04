"""What a native notification does on both desktop paths (the
org.freedesktop.Notifications daemon, and org.gtk.Notifications with the
installed desktop entry): a click opens its conversation's window, a newer
reply of one candidate replaces the older notification, opening the
conversation withdraws it, and a download finished in the background is
announced with buttons that open the file or show it in its folder."""

import subprocess
from urllib.parse import unquote, urlparse

from harness import x11
from harness.file_manager import FileManager
from harness.gtk_notifications import GtkNotificationServer
from harness.service import ORIGIN
from harness.wait import stays, wait_until
from test_commands import BANNER
from test_desktop_integration import DesktopTest

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

FIRST = {"id": 12, "name": "María López", "text": "¿Sigue abierta?"}
SECOND = {"id": 12, "name": "María López", "text": "Le envío mi CV"}
OTHER = {"id": 7, "name": "Jorge Pérez", "text": "Gracias"}
TITLE = "Nuevo mensaje de María López"
DOWNLOAD = "/files/informe.pdf"
BUTTONS = ("Abrir", "Mostrar en la carpeta")


def path_of(uri):
    """The path of a file: URI (GLib leaves some characters unescaped that others escape)."""
    parsed = urlparse(uri)
    return unquote(parsed.path) if parsed.scheme == "file" else None


def dunst_count(env, which="displayed"):
    done = subprocess.run(["dunstctl", "count", which], env=env, check=True, capture_output=True,
                          text=True, timeout=10)
    return int(done.stdout.strip())


class NotificationActionTest(DesktopTest):
    def announce(self, app, args):
        self.assertEqual(self.invoke(app, "notify_message", args), {"ok": True, "value": None})

    def assert_conversation_active(self, app, label="conv-12"):
        app.wait_window(label)
        wait_until(lambda: x11.active_window() == app.xid(label), 10, f"{label} to be the active window")
        app.wait_loaded(label, ORIGIN + "/admin/conversations/" + label[len("conv-"):])

    def assert_no_replayed_banner(self, app):
        x11.activate(app.xid("main"))
        stays(lambda: app.eval("main", BANNER) is None, 2, "no banner for the open conversation")

    def start_installed_under_gtk_notifications(self):
        """The installed program with org.gtk.Notifications owned, as under
        GNOME; returns (app, the stand-in)."""
        root, _app_id = self.install()
        env = {"XDG_DATA_DIRS": f"{root / 'share'}:/usr/local/share:/usr/share",
               "PATH": f"{root / 'bin'}:{self.desktop.env['PATH']}"}
        server = GtkNotificationServer(self.desktop, dict(self.desktop.env, **env))
        self.start_service()
        app = self.start_app(path=root / "bin" / "quillora", env=env)
        app.wait_loaded("main", ORIGIN + "/admin", timeout=20)
        self.open_page(app, ORIGIN + "/admin/test-links")
        return app, server

    def download_in_background(self, app, name):
        """A download started in main, finished while another application is in front."""
        self.focus_other_application(app)
        app.eval("main", f"location.href = {DOWNLOAD!r}; 1")
        saved = self.desktop.downloads / name
        wait_until(saved.exists, 15, f"{name} saved")
        return saved


class TestFreedesktopPath(NotificationActionTest):
    def test_one_notification_per_conversation_whose_click_opens_it(self):
        app = self.start_on_links()
        env = self.desktop.env
        self.focus_other_application(app)
        self.announce(app, FIRST)
        # Replies come one poll apart at the least: the first is shown by then.
        wait_until(lambda: dunst_count(env) == 1, 5, "the first notification")
        self.announce(app, SECOND)
        sent = wait_until(lambda: len(self.desktop.notifications.all()) >= 2
                          and self.desktop.notifications.all(), 5, "both notifications")
        self.assertEqual([(n.summary, n.body) for n in sent],
                         [(TITLE, FIRST["text"]), (TITLE, SECOND["text"])])
        self.assertEqual(sent[0].replaces_id, 0)
        self.assertNotEqual(sent[1].replaces_id, 0, "the second reply did not replace the first")
        wait_until(lambda: dunst_count(env) + dunst_count(env, "waiting") == 1, 5,
                   "one notification on screen")
        self.assertEqual([key for key, _ in sent[1].actions], ["default"])

        subprocess.run(["dunstctl", "action", "0"], env=env, check=True, timeout=10)
        self.assert_conversation_active(app)
        self.assertEqual(app.labels(), ["conv-12", "main"])
        self.assert_no_replayed_banner(app)

    def test_opening_the_conversation_withdraws_its_notification(self):
        app = self.start_on_links()
        env = self.desktop.env
        self.focus_other_application(app)
        self.announce(app, OTHER)
        self.announce(app, FIRST)
        wait_until(lambda: dunst_count(env) + dunst_count(env, "waiting") == 2, 5, "two notifications")
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        wait_until(lambda: dunst_count(env) + dunst_count(env, "waiting") == 1, 5,
                   "the notification of conversation 12 to be withdrawn")
        # Main showing conversation 7 in the list withdraws that one when it gains focus.
        self.open_page(app, ORIGIN + "/admin/conversations?conversation=7")
        self.focus_other_application(app)
        x11.activate(app.xid("main"))
        wait_until(lambda: dunst_count(env) + dunst_count(env, "waiting") == 0, 5,
                   "the notification of conversation 7 to be withdrawn")

    def choose_with_context_menu(self):
        """Runs the daemon with a menu program that picks the line of the label
        written into the returned file, as a user picks a button in its
        context menu (dunstctl context)."""
        want = self.desktop.root / "menu-choice"
        menu = self.desktop.root / "menu.sh"
        menu.write_text("#!/bin/sh\n"
                        f"grep -F -m1 \"#$(cat '{want}') (\"\n", encoding="utf-8")
        menu.chmod(0o755)
        self.desktop.restart_notification_daemon(f"[global]\n    dmenu = {menu}\n")
        return want

    def test_download_finished_in_the_background_is_announced_with_two_buttons_that_work(self):
        want = self.choose_with_context_menu()
        file_manager = FileManager(self.desktop)
        app = self.start_on_links()
        env = self.desktop.env
        for count, (name, button) in enumerate((("informe.pdf", "Abrir"),
                                                 ("informe (1).pdf", "Mostrar en la carpeta")), start=1):
            with self.subTest(button=button):
                saved = self.download_in_background(app, name)
                shown = wait_until(lambda: len(self.desktop.notifications.all()) >= count
                                   and self.desktop.notifications.all(), 10, "the download's notification")
                self.assertEqual((shown[-1].summary, shown[-1].body), ("Descarga completada", name))
                self.assertEqual([label for _, label in shown[-1].actions], ["", *BUTTONS])
                wait_until(lambda: dunst_count(env) == 1, 5, "the notification on screen")
                want.write_text(button, encoding="utf-8")
                subprocess.run(["dunstctl", "context"], env=env, check=True, timeout=10)
                if button == "Abrir":
                    self.assertEqual(self.wait_handed_urls(1), [str(saved)])
                else:
                    wait_until(lambda: [path_of(u) for u in file_manager.shown_items()] == [str(saved)],
                               10, "the file shown in its folder")
                wait_until(lambda: dunst_count(env) == 0, 5, "the notification to go")
        self.assertEqual(len(self.desktop.handed_urls()), 1)


class TestGtkNotificationsPath(NotificationActionTest):
    def test_one_notification_per_conversation_whose_click_opens_it_and_opening_withdraws(self):
        app, server = self.start_installed_under_gtk_notifications()
        self.focus_other_application(app)
        self.announce(app, FIRST)
        self.announce(app, SECOND)
        wait_until(lambda: len(server.shown()) >= 2, 5, "both notifications at org.gtk.Notifications")
        displayed = server.displayed()
        self.assertEqual(list(displayed), ["conversation-12"])
        shown = displayed["conversation-12"]
        self.assertEqual((shown.title, shown.body, shown.default_action, shown.default_target),
                         (TITLE, SECOND["text"], "app.open-conversation", "12"))
        server.click(shown)
        self.assert_conversation_active(app)
        self.assert_no_replayed_banner(app)

        # Another candidate's notification goes when its window opens.
        self.focus_other_application(app)
        self.announce(app, OTHER)
        wait_until(lambda: "conversation-7" in server.displayed(), 5, "the notification of 7")
        self.assertTrue(app.command("main", "open_conversation", {"id": 7})["ok"])
        wait_until(lambda: server.displayed() == {}, 5, "the notification of 7 to be withdrawn")
        self.assertEqual(self.desktop.notifications.all(), [], "it went to the other path too")

    def test_download_buttons_open_the_file_and_show_it_in_its_folder(self):
        app, server = self.start_installed_under_gtk_notifications()
        file_manager = FileManager(self.desktop)
        for name, button in (("informe.pdf", "Abrir"), ("informe (1).pdf", "Mostrar en la carpeta")):
            with self.subTest(button=button):
                saved = self.download_in_background(app, name)
                shown = wait_until(lambda: [n for n in server.displayed().values()
                                            if n.title == "Descarga completada"], 10,
                                   "the download's notification")
                self.assertEqual(len(shown), 1)
                self.assertEqual(shown[0].body, name)
                self.assertEqual([label for label, _, _ in shown[0].buttons], list(BUTTONS))
                server.click_button(shown[0], button)
                if button == "Abrir":
                    # The system's handler is given the file's path for its file: URI.
                    self.assertEqual(self.wait_handed_urls(1), [str(saved)])
                else:
                    wait_until(lambda: [path_of(u) for u in file_manager.shown_items()] == [str(saved)],
                               10, "the file shown in its folder")
                    self.assertEqual(len(self.desktop.handed_urls()), 1)
        self.assertEqual(self.desktop.notifications.all(), [])

    def test_show_in_folder_without_a_file_manager_opens_the_folder(self):
        app, server = self.start_installed_under_gtk_notifications()
        self.download_in_background(app, "informe.pdf")
        shown = wait_until(lambda: list(server.displayed().values()), 10, "the download's notification")
        server.click_button(shown[0], "Mostrar en la carpeta")
        self.assertEqual(self.wait_handed_urls(1), [str(self.desktop.downloads)])
