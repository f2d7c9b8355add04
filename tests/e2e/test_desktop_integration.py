"""The program as a desktop knows it: what `cmake --install` puts down, the
installed program's window icon, and native notifications on both desktop
paths (org.freedesktop.Notifications, and org.gtk.Notifications, which
drops the notifications of an application without an installed desktop
entry, so that an uninstalled program keeps to the other path), whose click
opens the conversation's window."""

import re
import struct
import subprocess

from harness import x11
from harness.gtk_notifications import GtkNotificationServer
from harness.paths import REPO
from harness.service import ORIGIN
from harness.wait import stays, wait_until
from test_commands import BANNER, CommandTest

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

BUILD = REPO / "build" / "dev"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ANNOUNCEMENT = {"id": 12, "name": "María López", "text": "¿Sigue abierta?"}
TITLE = "Nuevo mensaje de María López"


def project_version():
    text = (REPO / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(quillora VERSION ([0-9.]+)", text).group(1)


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    return dict(re.findall(r"^([A-Za-z]+)=(.*)$", path.read_text(encoding="utf-8"), flags=re.M))


class DesktopTest(CommandTest):
    def install(self):
        """Installs the dev build into a fresh root; returns (root, app id)."""
        root = self.desktop.root / "installed"
        done = subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(root)],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        entries = list((root / "share" / "applications").glob("*.desktop"))
        self.assertEqual(len(entries), 1, entries)
        return root, entries[0].name[:-len(".desktop")]

    def announce_in_background(self, app):
        """An announcement while another application is in front and the main
        window minimized: it can only arrive as a native notification."""
        self.focus_other_application(app)
        x11.minimize(app.xid("main"))
        self.assertEqual(self.invoke(app, "notify_message", ANNOUNCEMENT), {"ok": True, "value": None})

    def assert_click_opened_the_conversation(self, app):
        """The clicked notification's conversation is the active window, and
        main coming forward later shows no banner for it."""
        app.wait_window("conv-12")
        wait_until(lambda: x11.active_window() == app.xid("conv-12"), 10,
                   "the conversation's window to be active")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        x11.activate(app.xid("main"))
        stays(lambda: app.eval("main", BANNER) is None, 1.5, "no banner for the open conversation")


class TestInstalledProgram(DesktopTest):
    def test_install_gives_a_valid_entry_metainfo_and_icons_and_the_program_its_window_icon(self):
        root, app_id = self.install()
        share = root / "share"
        expected = [root / "bin" / "quillora",
                    share / "applications" / f"{app_id}.desktop",
                    share / "metainfo" / f"{app_id}.metainfo.xml",
                    share / "icons" / "hicolor" / "scalable" / "apps" / f"{app_id}.svg"]
        expected += [share / "icons" / "hicolor" / f"{s}x{s}" / "apps" / f"{app_id}.png" for s in ICON_SIZES]
        for path in expected:
            self.assertTrue(path.is_file(), f"not installed: {path.relative_to(root)}")
        for size in ICON_SIZES:
            png = share / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{app_id}.png"
            self.assertEqual(png_size(png), (size, size))

        for validator in (["desktop-file-validate", str(expected[1])],
                          ["appstreamcli", "validate", "--no-net", str(expected[2])]):
            with self.subTest(validator=validator[0]):
                done = subprocess.run(validator, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        entry = desktop_entry(expected[1])
        self.assertEqual((entry["Name"], entry["Exec"], entry["Icon"]), ("Quillora", "quillora", app_id))
        self.assertNotIn("DBusActivatable", entry)
        metainfo = expected[2].read_text(encoding="utf-8")
        self.assertIn(f'<release version="{project_version()}"', metainfo)
        self.assertIn(f"<launchable type=\"desktop-id\">{app_id}.desktop</launchable>", metainfo)

        # The installed program, its data folder on XDG_DATA_DIRS as after a real install.
        app = self.start_app(path=root / "bin" / "quillora",
                             env={"XDG_DATA_DIRS": f"{share}:/usr/local/share:/usr/share"})
        main = app.xid("main")
        icon = subprocess.run(["xprop", "-id", str(main), "-notype", "_NET_WM_ICON"],
                              capture_output=True, text=True, env=self.desktop.env).stdout
        self.assertRegex(icon, r"Icon \(\d+ x \d+\)", "the main window has no icon")
        wm_class = subprocess.run(["xprop", "-id", str(main), "-notype", "WM_CLASS"],
                                  capture_output=True, text=True, env=self.desktop.env).stdout
        self.assertIn(f'"{entry["StartupWMClass"]}"', wm_class)


class TestNotificationClicks(DesktopTest):
    def click_freedesktop_notification(self, app):
        self.announce_in_background(app)
        shown = wait_until(self.desktop.notifications.all, 5, "the notification")
        self.assertEqual([(n.summary, n.body) for n in shown], [(TITLE, ANNOUNCEMENT["text"])])
        subprocess.run(["dunstctl", "action", "0"], env=self.desktop.env, check=True, timeout=10)
        self.assert_click_opened_the_conversation(app)

    def test_freedesktop_notification_click_opens_its_conversation(self):
        self.click_freedesktop_notification(self.start_on_links())

    def test_uninstalled_program_under_gtk_notifications_uses_the_freedesktop_path(self):
        # org.gtk.Notifications would drop the notifications of a program
        # without an installed desktop entry: it is not even asked.
        gtk_notifications = GtkNotificationServer(self.desktop, self.desktop.env)
        self.click_freedesktop_notification(self.start_on_links())
        self.assertEqual(gtk_notifications.events(), [{"owned": "org.gtk.Notifications"}])

    def test_gtk_notification_with_installed_entry_arrives_and_its_click_opens_its_conversation(self):
        root, app_id = self.install()
        # As after a real install: the program on PATH, its data on XDG_DATA_DIRS.
        env = {"XDG_DATA_DIRS": f"{root / 'share'}:/usr/local/share:/usr/share",
               "PATH": f"{root / 'bin'}:{self.desktop.env['PATH']}"}
        # As under GNOME: org.gtk.Notifications has an owner, so GLib sends there.
        gtk_notifications = GtkNotificationServer(self.desktop, dict(self.desktop.env, **env))
        self.start_service()
        app = self.start_app(path=root / "bin" / "quillora", env=env)
        app.wait_loaded("main", "https://localhost:8443/admin", timeout=20)
        self.open_page(app, "https://localhost:8443/admin/test-links")

        self.announce_in_background(app)
        shown = wait_until(gtk_notifications.shown, 5, "the notification at org.gtk.Notifications")
        self.assertEqual([(n.app_id, n.title, n.body) for n in shown], [(app_id, TITLE, ANNOUNCEMENT["text"])])
        self.assertEqual(gtk_notifications.refused(), [])
        self.assertEqual(self.desktop.notifications.all(), [], "it went to the other path too")

        gtk_notifications.click(shown[0])
        self.assert_click_opened_the_conversation(app)
        stays(lambda: len(gtk_notifications.shown()) == 1, 1, "no further notification")
