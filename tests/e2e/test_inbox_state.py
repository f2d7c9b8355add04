"""The inbox's state in the main window's title when the poll cannot count
it: a service session that ended (told once by a notification when the user
is elsewhere, whose click leads back to the service), a list that the
service answers with errors; and the count again after the next good poll."""

import subprocess

from harness import x11
from harness.base import E2ETest
from harness.launcher import LauncherLog
from harness.service import ORIGIN
from harness.wait import stays, wait_until
from test_commands import unread_title

SESSION_ENDED = "Quillora · sesión cerrada"
SERVICE_ERROR = "Quillora · error del servicio"
NOTIFICATION = ("Tu sesión en el servicio se cerró", "Vuelve a entrar para seguir recibiendo avisos.")
STRIP = "Tu sesión en el servicio se cerró: vuelve a entrar para seguir recibiendo avisos."
ONE_POLL = 25  # the poll's 20 s pause, and some slack
SERVICE_UNREAD = 3


def list_requests(service):
    return [r for r in service.requests() if r["path"].startswith("/admin/conversations?")]


class TestInboxState(E2ETest):
    def signed_in(self):
        service = self.start_service(login=True)
        app = self.start_app()
        app.wait_loaded("main", ORIGIN + "/login")
        app.click("main", "#login")
        app.wait_loaded("main", ORIGIN + "/admin")
        app.wait_title("main", unread_title(SERVICE_UNREAD), timeout=ONE_POLL + 5)
        return service, app

    def test_an_ended_session_is_in_the_title_told_once_and_its_notification_leads_back(self):
        launcher = LauncherLog(self.desktop.env, self.desktop.root / "launcher-updates.log")
        self.addCleanup(launcher.stop)
        # The notification stays on screen until clicked, however long the polls take.
        self.desktop.restart_notification_daemon("[urgency_low]\n    timeout = 0\n"
                                                 "[urgency_normal]\n    timeout = 0\n")
        service, app = self.signed_in()
        self.focus_other_application(app)

        service.clear_requests()
        service.end_sessions()
        app.wait_title("main", SESSION_ENDED, timeout=ONE_POLL)
        shown = wait_until(self.desktop.notifications.all, 5, "the notification of the ended session")
        self.assertEqual([(n.summary, n.body) for n in shown], [NOTIFICATION])
        wait_until(lambda: any(u.properties == {"count": 0, "count-visible": False} for u in launcher.all()),
                   5, f"the badge hidden (seen: {launcher.all()})")

        # The next poll finds the session still ended: no second notification.
        polls = len(list_requests(service))
        wait_until(lambda: len(list_requests(service)) > polls, ONE_POLL, "the next poll")
        stays(lambda: len(self.desktop.notifications.all()) == 1, 2, "a single notification")
        self.assertEqual(app.title("main"), SESSION_ENDED)

        # Its click brings the main window forward on the service's admin
        # page, which asks for a new sign-in.
        service.clear_requests()
        subprocess.run(["dunstctl", "action", "0"], env=self.desktop.env, check=True, timeout=10)
        app.wait_loaded("main", ORIGIN + "/login")
        main = app.xid("main")
        wait_until(lambda: x11.active_window() == main, 10, "the main window to be active")
        self.assertIn("/admin", [r["path"] for r in service.requests()])

        app.click("main", "#login")
        app.wait_loaded("main", ORIGIN + "/admin")
        app.wait_title("main", unread_title(SERVICE_UNREAD), timeout=ONE_POLL)
        self.assertEqual(len(self.desktop.notifications.all()), 1)

    def test_a_session_that_ends_while_the_user_is_in_the_program_is_shown_in_main_not_notified(self):
        service, app = self.signed_in()
        main = app.xid("main")
        x11.activate(main)
        wait_until(lambda: app.window("main")["focused"], 10, "the main window focused")
        service.end_sessions()
        app.wait_title("main", SESSION_ENDED, timeout=ONE_POLL)
        stays(lambda: self.desktop.notifications.all() == [], 2, "no notification")
        # Main's own strip says it, and its button leads to the sign-in.
        strip = wait_until(lambda: app.window("main").get("strip"), 5, "main's strip")
        self.assertEqual((strip["text"], strip["label"]), (STRIP, "Volver a entrar"))
        x11.click(main, *strip["button"])
        app.wait_loaded("main", ORIGIN + "/login")
        # The strip moves the page down, where the harness's clicks do not
        # reach: the page's own button is pressed from the page.
        app.eval("main", "document.getElementById('login').click(); 1")
        app.wait_loaded("main", ORIGIN + "/admin")
        app.wait_title("main", unread_title(SERVICE_UNREAD), timeout=ONE_POLL)
        self.assertNotIn("strip", app.window("main"), "the strip stays after a new sign-in")

    def test_a_list_answering_503_three_polls_running_is_a_service_error_until_a_good_poll(self):
        service = self.start_service()
        app = self.start_app_on_service()
        app.wait_title("main", unread_title(SERVICE_UNREAD), timeout=ONE_POLL + 5)
        self.focus_other_application(app)

        service.clear_requests()
        service.configure(list_fault="unavailable")
        app.wait_title("main", SERVICE_ERROR, timeout=3 * ONE_POLL)
        failed = [r["status"] for r in list_requests(service)]
        self.assertGreaterEqual(failed.count(503), 3, failed)
        self.assertEqual(set(failed), {503}, failed)
        self.assertEqual(self.desktop.notifications.all(), [])

        service.configure(list_fault=None)
        app.wait_title("main", unread_title(SERVICE_UNREAD), timeout=ONE_POLL)
