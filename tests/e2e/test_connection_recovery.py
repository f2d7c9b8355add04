"""A page of the service that cannot be reached shows the program's own
Spanish error page, which brings the page back by itself once the service
answers: after growing delays, and at once when the machine wakes. A page
that stops answering is ended and recovered like a crashed one."""

import subprocess
import time

from harness import x11
from harness.base import E2ETest
from harness.fake_logind import FakeLogind
from harness.processes import web_processes
from harness.service import ORIGIN
from harness.wait import stays, wait_until

ERROR_PAGE = "quillora://app/offline.html?u="
TITLE = "No se puede conectar con el servicio"
POLL_PATH = "/admin/conversations?filter=todas"
# What the page shows, read from the page itself.
PAGE_TEXT = ("(() => ({href: location.href, title: document.querySelector('h1')?.textContent,"
             " text: document.body.innerText, button: document.getElementById('retry')?.textContent}))()")


class ConnectionRecoveryTest(E2ETest):
    def error_page_past_its_quick_retries(self, app, service):
        """Takes the service away, waits on main's error page until its
        retries have grown past 15 s, and brings the service back; returns
        when the error page showed."""
        service.stop()
        self.reload(app, "main")
        self.wait_error_page(app, "main", ORIGIN + "/admin")
        shown_at = time.monotonic()
        time.sleep(max(0.0, shown_at + 15 - time.monotonic()))  # retries at 2, 6, 14 s; the next at 30 s
        service.start()
        return shown_at

    def reload(self, app, label):
        """F5 in the window, as the user presses it."""
        x11.key(app.xid(label), "F5")

    def wait_error_page(self, app, label, failed):
        page = app.wait_eval(label, f"location.href.startsWith({ERROR_PAGE!r}) && document.readyState"
                             " === 'complete' && !!document.querySelector('h1')", timeout=20,
                             what=f"the error page in {label!r}")
        self.assertTrue(page)
        shown = app.eval(label, PAGE_TEXT)
        self.assertEqual(shown["title"], TITLE)
        self.assertIn("lo vuelve a intentar sola", shown["text"])
        self.assertEqual(shown["button"], "Reintentar")
        # The engine's own page is gone: nothing of it in the document, and
        # the window's address is the error page's, not the service's.
        self.assertNotIn("Could not connect", shown["text"])
        self.assertEqual(app.url(label), shown["href"])
        self.assertIn(failed.replace(":", "%3A").replace("/", "%2F"), shown["href"])
        return shown


class TestErrorPage(ConnectionRecoveryTest):
    def test_unreachable_service_shows_the_spanish_page_that_brings_the_page_back(self):
        service = self.start_service()
        app = self.start_app_on_service()
        failed = ORIGIN + "/admin"
        service.stop()
        self.reload(app, "main")
        self.wait_error_page(app, "main", failed)
        shown_at = time.monotonic()
        # It stands in for the service's page but has none of its power: no
        # bridge, and a command sent as it would send one is refused.
        self.assertFalse(app.eval("main", "'__shellBridge' in window"))
        reply = app.command("main", "set_unread", {"count": 3})
        self.assertFalse(reply["ok"], reply)
        # The poll does not ask it either.
        self.assertFalse(app.eval("main", "typeof window.__quilloraPoll === 'function'"))

        service.start()
        # Retries come 2, 4, 8, 16 s apart, then every 30 s, counted from the
        # failure (just before the page showed): the page is back within 5 s
        # of the first retry after the service started.
        up = time.monotonic() - shown_at + 1.5  # the page shows a moment after the failure
        next_retry = next(t for t in [2, 6, 14, 30] + list(range(60, 600, 30)) if t >= up)
        app.wait_loaded("main", failed, timeout=shown_at + next_retry + 5 - time.monotonic())
        self.assertEqual(app.url("main"), failed)
        self.assertTrue(app.eval("main", "!!window.__quilloraDesktop"), "the page script runs again")
        # Nothing of the error page is left in the window's history: back
        # goes to the page before the failure.
        app.eval("main", "history.back(), true")
        stays(lambda: not (app.url("main") or "").startswith(ERROR_PAGE), 3, "no error page in the history")
        app.wait_loaded("main", failed, timeout=10)

    def test_a_conversation_window_gets_it_too_and_the_button_retries(self):
        service = self.start_service()
        app = self.start_app_on_service()
        service.stop()
        app.command("main", "open_conversation", {"id": 12})
        failed = ORIGIN + "/admin/conversations/12"
        app.wait_window("conv-12")
        self.wait_error_page(app, "conv-12", failed)

        service.start()
        app.click("conv-12", "#retry")
        app.wait_loaded("conv-12", failed, timeout=10)
        self.assertEqual(app.url("conv-12"), failed)

    def test_a_foreign_page_that_fails_keeps_the_engines_page(self):
        self.start_service()
        app = self.start_app_on_service()
        foreign = "https://localhost:8444/"  # another origin: nothing listens there
        app.control.navigate("main", foreign)
        # The engine's page, in English, wherever it says it is.
        text = app.wait_eval("main", f"!location.href.startsWith({ORIGIN!r}) && document.readyState === 'complete'"
                             " && document.body && document.body.innerText", timeout=20,
                             what="the engine's error page")
        self.assertIn("Could not connect", text)
        self.assertEqual(app.url("main"), foreign)
        stays(lambda: not app.url("main").startswith(ERROR_PAGE), 3, "no error page of ours")


class TestWake(ConnectionRecoveryTest):
    def start_app_with_logind(self):
        logind = FakeLogind(self.desktop)
        app = self.start_app(extra_env=logind.env())
        app.wait_loaded("main", ORIGIN + "/admin", timeout=20)
        return logind, app

    def polls(self, service):
        return [r for r in service.requests() if r["path"] == POLL_PATH]

    def test_waking_polls_at_once_and_reloads_an_error_page(self):
        service = self.start_service()
        logind, app = self.start_app_with_logind()
        # The first poll comes 5 s after the start; the next would be 20 s later.
        wait_until(lambda: self.polls(service), 30, "the first poll")
        service.clear_requests()
        logind.sleep_and_wake()
        woke = time.monotonic()
        wait_until(lambda: self.polls(service), 5, "a poll right after the wake")
        self.assertLess(time.monotonic() - woke, 5)

        # An error page whose retries have grown comes back at the wake.
        shown_at = self.error_page_past_its_quick_retries(app, service)
        logind.sleep_and_wake()
        app.wait_loaded("main", ORIGIN + "/admin", timeout=5)
        self.assertLess(time.monotonic() - shown_at, 28, "back before the next retry")


def own_network_namespace():
    """True when the test runs in a network namespace of its own (the
    runner's private one, with only a loopback), whose routes it may change."""
    links = subprocess.run(["ip", "-o", "link"], capture_output=True, text=True).stdout.splitlines()
    return [line.split(":")[1].strip() for line in links] == ["lo"]


class TestNetworkBack(ConnectionRecoveryTest):
    def test_the_network_coming_back_reloads_an_error_page_at_once(self):
        if not own_network_namespace():
            self.skipTest("needs a network namespace of its own")
        service = self.start_service()
        app = self.start_app_on_service()
        shown_at = self.error_page_past_its_quick_retries(app, service)
        # The default route goes and comes back, as when a network reconnects.
        subprocess.run(["ip", "route", "del", "default", "dev", "lo"], check=True)
        time.sleep(0.5)
        subprocess.run(["ip", "route", "add", "default", "dev", "lo"], check=True)
        app.wait_loaded("main", ORIGIN + "/admin", timeout=5)
        self.assertLess(time.monotonic() - shown_at, 28, "back before the next retry")


class TestHungPage(ConnectionRecoveryTest):
    def test_a_page_in_an_endless_loop_is_ended_and_recovered(self):
        self.start_service()
        app = self.start_app(extra_env={"QUILLORA_TEST_UNRESPONSIVE_SECONDS": "2"})
        app.wait_loaded("main", ORIGIN + "/admin", timeout=20)
        # A conversation window, whose pages may run in the same web process.
        conversation = ORIGIN + "/admin/conversations/12"
        app.command("main", "open_conversation", {"id": 12})
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", conversation, timeout=20)
        before = wait_until(lambda: web_processes(app.process.pid), 10, "a web process of the program")
        app.eval("main", "setTimeout(() => { for (;;) {} }, 100), true")
        time.sleep(0.5)
        main = app.xid("main")

        # Input is what finds out that a page no longer answers.
        def provoke():
            x11.key(main, "Down")
            return not (web_processes(app.process.pid) & before)
        wait_until(provoke, 30, "the hung web process to end", interval=1)
        app.wait_loaded("main", ORIGIN + "/admin", timeout=15)
        self.assertTrue(web_processes(app.process.pid) - before, "a new web process")
        self.assertTrue(app.eval("main", "!!window.__quilloraDesktop"))
        self.assertIsNone((app.window("main") or {}).get("notice"))
        app.wait_loaded("conv-12", conversation, timeout=15)
        self.assertTrue(app.eval("conv-12", "!!window.__quilloraDesktop"))
