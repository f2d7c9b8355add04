"""The unread count on the launcher icon, as a dock on the session bus sees
it: the launcher-entry Update signal for the program's desktop entry."""

from harness.base import MAIN_TITLE, E2ETest
from harness.launcher import LauncherLog
from harness.wait import wait_until
from test_commands import SILENCE_POLL, unread_title

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

APP_URI = "application://localhost.quillora.desktop.desktop"  # the dev build's app id (scripts/build)
PATH_PREFIX = "/com/canonical/unity/launcherentry/"
SERVICE_UNREAD = 3  # conversations awaiting attention in the test service's inbox


class TestLauncherBadge(E2ETest):
    def setUp(self):
        super().setUp()
        self.launcher = LauncherLog(self.desktop.env, self.desktop.root / "launcher-updates.log")
        self.addCleanup(self.launcher.stop)

    def wait_update(self, after, count):
        """The first Update after the first `after` ones that carries `count`."""
        def found():
            return next((u for u in self.launcher.all()[after:] if u.properties.get("count") == count), None)
        return wait_until(found, 10, f"a launcher update with count {count} (seen: {self.launcher.all()})")

    def test_the_unread_count_of_the_inbox_reaches_the_dock_and_zero_hides_it(self):
        self.start_service()
        app = self.start_app_on_service()

        # The page's own poll reports the inbox's count: title and badge follow.
        app.wait_title("main", unread_title(SERVICE_UNREAD), timeout=30)
        update = self.wait_update(0, SERVICE_UNREAD)
        self.assertEqual(update.app_uri, APP_URI)
        self.assertTrue(update.path.startswith(PATH_PREFIX), update.path)
        self.assertEqual(update.properties, {"count": SERVICE_UNREAD, "count-visible": True})

        self.assertTrue(app.eval("main", SILENCE_POLL), "could not silence the page's poll")
        for count, visible, title in ((5, True, unread_title(5)), (0, False, MAIN_TITLE)):
            with self.subTest(count=count):
                seen = len(self.launcher.all())
                self.assertEqual(app.invoke_from_page("main", "set_unread", {"count": count}),
                                 {"ok": True, "value": None})
                update = self.wait_update(seen, count)
                self.assertEqual((update.app_uri, update.properties),
                                 (APP_URI, {"count": count, "count-visible": visible}))
                app.wait_title("main", title)

        # A refused count changes neither the title nor the badge.
        seen = len(self.launcher.all())
        self.assertFalse(app.invoke_from_page("main", "set_unread", {"count": -1})["ok"])
        self.assertEqual(self.launcher.all()[seen:], [])
        self.assertEqual(app.title("main"), MAIN_TITLE)
