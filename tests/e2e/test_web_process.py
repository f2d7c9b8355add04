"""A window whose web process dies (a crash, an out-of-memory kill) comes
back by itself, and a web process that keeps dying ends in a notice with a
reload button instead of a reload loop."""

import os
import signal

from harness import x11
from harness.base import E2ETest
from harness.processes import web_processes
from harness.service import ORIGIN
from harness.wait import stays, wait_until

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

POLL_PATH = "/admin/conversations?filter=todas"
LINKS = ORIGIN + "/admin/test-links"
POPUP_READY = "document.readyState === 'complete' && location.pathname === '/admin/popup'"
NOTICE = "La página dejó de funcionar varias veces seguidas. Quillora no volverá a cargarla sola."


class WebProcessTest(E2ETest):
    def kill_web_process(self, app):
        """Kills the main window's web process as the out-of-memory killer
        would; returns the processes killed."""
        victims = wait_until(lambda: web_processes(app.process.pid), 10, "a web process of the program")
        for pid in victims:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not (web_processes(app.process.pid) & victims), 5, "the web process to end")
        return victims

    def notice(self, app):
        entry = app.window("main") or {}
        return entry.get("notice")


class TestWebProcessRecovery(WebProcessTest):
    def test_killed_web_process_brings_the_service_page_back_and_the_poll_goes_on(self):
        service = self.start_service()
        app = self.start_app_on_service()
        killed = self.kill_web_process(app)

        service.clear_requests()
        app.wait_loaded("main", ORIGIN + "/admin", timeout=10)
        self.assertEqual(app.url("main"), ORIGIN + "/admin")
        self.assertTrue(web_processes(app.process.pid) - killed, "no new web process")
        self.assertTrue(app.eval("main", "!!window.__quilloraDesktop"), "the page script did not come back")
        wait_until(lambda: any(r["path"] == POLL_PATH for r in service.requests()), 30,
                   "the next poll to reach the service")
        self.assertIsNone(self.notice(app))

    def test_a_web_process_that_keeps_dying_ends_in_the_notice_whose_button_reloads(self):
        self.start_service()
        app = self.start_app_on_service()
        # Three deaths within the minute are reloaded...
        for death in range(1, 4):
            with self.subTest(death=death):
                self.kill_web_process(app)
                app.wait_loaded("main", ORIGIN + "/admin", timeout=10)
                self.assertIsNone(self.notice(app))
        # ...the fourth is not: the window says so and waits for the user.
        self.kill_web_process(app)
        notice = wait_until(lambda: self.notice(app), 5, "the notice")
        self.assertEqual(notice["text"], NOTICE)
        stays(lambda: not web_processes(app.process.pid), 3, "no web process started again")

        main = app.xid("main")
        x11.activate(main)
        x11.click(main, *notice["button"])
        app.wait_loaded("main", ORIGIN + "/admin", timeout=10)
        wait_until(lambda: self.notice(app) is None, 5, "the notice to go")
        # A reload by the user starts the count again.
        self.kill_web_process(app)
        app.wait_loaded("main", ORIGIN + "/admin", timeout=10)
        self.assertIsNone(self.notice(app))

    def test_a_popup_whose_web_process_dies_comes_back(self):
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        app.click("main", "#open-popup")
        app.wait_eval_popup(0, POPUP_READY, what="the pop-up's page")
        app.control.eval_popup(0, "window.__e2eMark = 'before'; 1")

        killed = self.kill_web_process(app)
        app.wait_eval_popup(0, POPUP_READY + " && window.__e2eMark === undefined", timeout=15,
                            what="the pop-up's page to come back")
        self.assertTrue(web_processes(app.process.pid) - killed, "no new web process")
        self.assertEqual(len(app.popups()), 1)
        self.assertNotIn("notice", app.popups()[0])
