"""The test desktop itself: what the other tests rely on to observe the
program must work before their results mean anything."""

import subprocess

from harness import x11
from harness.base import E2ETest
from harness.gtk_notifications import GtkNotificationServer
from harness.wait import wait_until


class TestDesktop(E2ETest):
    def test_system_url_handler_records_every_scheme(self):
        urls = ["https://wa.me/5491100000000?text=hola%20qu%C3%A9%20tal",
                "mailto:rrhh@example.com?subject=Entrevista",
                "tel:+5491100000000",
                "http://example.com/a%20b",
                "about:blank"]
        for url in urls:
            subprocess.run(["gio", "open", url], env=self.desktop.env, check=True, timeout=10)
        handed = self.wait_handed_urls(len(urls))
        self.assertEqual(sorted(handed), sorted(urls))

    def test_notification_daemon_and_window_manager_answer(self):
        subprocess.run(["notify-send", "Nuevo mensaje de Ana", "¿Sigue abierta?"],
                       env=self.desktop.env, check=True, timeout=10)
        found = wait_until(self.desktop.notifications.all, 5, "the Notify call")
        self.assertEqual((found[0].summary, found[0].body), ("Nuevo mensaje de Ana", "¿Sigue abierta?"))

        other = self.desktop.spawn("xmessage", ["xmessage", "-title", "Otra app", "hola"])
        xid = wait_until(lambda: (x11.titled("Otra app") or [None])[0], 10, "the other window")
        x11.activate(xid)
        x11.minimize(xid)
        self.assertTrue(x11.is_hidden(xid))
        x11.activate(xid)
        self.assertFalse(x11.is_hidden(xid))
        x11.close(xid)
        self.assertIsNotNone(other.wait(5), "the close request did not end the other program")

    def test_gtk_notifications_stand_in_refuses_an_application_without_desktop_entry(self):
        (self.desktop.data / "applications" / "org.example.Instalada.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Instalada\nExec=true\n", encoding="utf-8")
        server = GtkNotificationServer(self.desktop, self.desktop.env)
        for app_id, accepted in (("org.example.Instalada", True), ("org.example.Ausente", False)):
            with self.subTest(app_id=app_id):
                done = subprocess.run(
                    ["gdbus", "call", "--session", "--dest", "org.gtk.Notifications",
                     "--object-path", "/org/gtk/Notifications",
                     "--method", "org.gtk.Notifications.AddNotification", app_id, "n1",
                     "{'title': <'Nuevo mensaje de Ana'>, 'body': <'Hola'>}"],
                    capture_output=True, text=True, env=self.desktop.env, timeout=10)
                self.assertEqual(done.returncode == 0, accepted, done.stderr)
        self.assertEqual([(n.app_id, n.title, n.body) for n in server.shown()],
                         [("org.example.Instalada", "Nuevo mensaje de Ana", "Hola")])
        self.assertEqual(server.refused(), ["org.example.Ausente"])

