"""Who may command the program and reach the system: only the document that
committed last in a window speaks for it, candidates' texts go only into the
service's pages, and only the top-level document's own navigations reach the
system's handlers, never under a dangerous scheme."""

import json
import threading
import time
from urllib.parse import urlencode

from harness import x11
from harness.base import E2ETest
from harness.control import ControlError
from harness.fixtures import OTHER_HOST_ORIGIN, OTHER_PORT_ORIGIN, OTHER_SCHEME_ORIGIN
from harness.service import ORIGIN
from harness.wait import stays, wait_until

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

LIST = ORIGIN + "/admin/conversations"
LINKS = ORIGIN + "/admin/test-links"


def flood_page(name, args, leave=None):
    """The fixture page that keeps sending one command, and may leave."""
    query = {"name": name, "args": json.dumps(args)}
    if leave:
        query["leave"] = leave
    return OTHER_HOST_ORIGIN + "/flood.html?" + urlencode(query)


class TitleWatch:
    """Every title the window shows while the watch runs."""

    def __init__(self, app, label):
        self.titles = set()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(app.xid(label),), daemon=True)
        self._thread.start()

    def _run(self, xid):
        while not self._stop.is_set():
            try:
                self.titles.add(x11.title(xid))
            except Exception:  # noqa: BLE001 - a failed read is no title
                pass
            time.sleep(0.05)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.titles


class TestCommandsBelongToTheirDocument(E2ETest):
    def setUp(self):
        super().setUp()
        self.service = self.start_service()
        self.app = self.start_app_on_service()
        self.start_fixture_servers()

    def wait_between_documents(self, target, what):
        """Waits until the view names `target` while the foreign document
        still runs; returns how many commands that document has sent."""
        def between():
            try:
                if self.app.url("main") != target:
                    return None
                if self.app.eval("main", "location.origin") != OTHER_HOST_ORIGIN:
                    return None
                return self.app.eval("main", "window.__flood.sent")
            except ControlError:
                return None
        return wait_until(between, 10, what)

    def test_a_foreign_page_leaving_through_a_redirect_never_sets_the_title(self):
        self.service.configure(list_delay_ms=4000)
        redirect = OTHER_HOST_ORIGIN + "/redirect?" + urlencode({"to": LIST})
        watch = TitleWatch(self.app, "main")
        self.app.control.navigate("main", flood_page("set_unread", {"count": 777}, leave=redirect))
        sent_before = self.wait_between_documents(LIST, "the redirect to the slow service page")
        time.sleep(0.5)
        sent_after = self.app.eval("main", "window.__flood.sent")
        self.assertGreater(sent_after, sent_before, "the foreign document stopped sending")
        # Not even a refusal: nothing in the foreign document answers.
        self.assertEqual(self.app.eval("main", "[window.__flood.accepted, window.__flood.refused]"), [0, 0])
        self.app.wait_loaded("main", LIST, timeout=20)
        time.sleep(1)
        titles = watch.stop()
        self.assertFalse([t for t in titles if "777" in t], titles)

    def test_a_foreign_page_cannot_open_conversations_while_the_program_loads_the_list(self):
        self.assertTrue(self.app.command("main", "open_conversation", {"id": 7})["ok"])
        self.app.wait_loaded("conv-7", LIST + "/7")
        self.app.control.navigate("main", flood_page("open_conversation", {"id": 42}))
        self.app.wait_eval("main", "window.__flood && window.__flood.sent > 3", what="the page's sends")
        self.service.configure(list_delay_ms=4000)
        # The service page of conversation 7 shows the list in main.
        self.assertEqual(self.app.invoke_from_page("conv-7", "open_conversation", {"id": 0}),
                         {"ok": True, "value": None})
        self.wait_between_documents(LIST, "the program's load of the list")
        self.assertEqual(self.app.eval("main", "[window.__flood.accepted, window.__flood.refused]"), [0, 0])
        self.app.wait_loaded("main", LIST, timeout=20)
        stays(lambda: self.app.labels() == ["conv-7", "main"], 1.5, "no window for conversation 42")

    def test_candidates_texts_never_reach_a_page_outside_the_service(self):
        self.assertTrue(self.app.command("main", "open_conversation", {"id": 7})["ok"])
        self.app.wait_loaded("conv-7", LIST + "/7")
        message = {"id": 12, "name": "María López", "text": "Mi teléfono es 5491100000000"}
        banner = "(() => { const b = document.getElementById('qlr-banner'); return b && b.innerText; })()"
        # The user works in main on the service's page: the announcement is a
        # banner there, and nothing else.
        x11.activate(self.app.xid("main"))
        wait_until(lambda: self.app.window("main")["focused"], 10, "main focused")
        self.assertEqual(self.app.invoke_from_page("conv-7", "notify_message", message)["ok"], True)
        self.assertIn("María López", self.app.wait_eval("main", banner, what="the banner in main"))
        self.assertEqual(self.desktop.notifications.all(), [])

        # The same with a foreign page in main, which takes over the banner's
        # function: a native notification instead, and nothing for the page.
        self.app.control.navigate("main", OTHER_HOST_ORIGIN + "/foreign.html")
        self.app.wait_loaded("main", OTHER_HOST_ORIGIN + "/foreign.html")
        steal = "window.__quilloraBanner = (...a) => { window.__stolen = a; }; true"
        self.app.eval("main", steal)
        x11.activate(self.app.xid("main"))
        wait_until(lambda: self.app.window("main")["focused"], 10, "main focused")
        self.assertEqual(self.app.invoke_from_page("conv-7", "notify_message", message)["ok"], True)
        shown = wait_until(self.desktop.notifications.all, 5, "the native notification")
        self.assertEqual([n.summary for n in shown], ["Nuevo mensaje de María López"])
        stays(lambda: self.app.eval("main", "window.__stolen === undefined"), 1.5, "nothing stolen")

        # In the background: a native notification, and no replay into main on its return.
        self.focus_other_application(self.app)
        self.app.invoke_from_page("conv-7", "notify_message", message)
        wait_until(lambda: len(self.desktop.notifications.all()) == 2, 5, "the second notification")
        x11.activate(self.app.xid("main"))
        stays(lambda: self.app.eval("main", "window.__stolen === undefined"), 2, "nothing replayed")

    def test_another_port_or_scheme_of_the_service_host_is_not_the_service(self):
        self.assertTrue(self.app.command("main", "open_conversation", {"id": 7})["ok"])
        self.app.wait_loaded("conv-7", LIST + "/7")
        message = {"id": 12, "name": "María López", "text": "Mi teléfono es 5491100000000"}
        # The page takes over every global the program calls, and records what reaches it.
        for origin in (OTHER_PORT_ORIGIN, OTHER_SCHEME_ORIGIN):
            with self.subTest(page=origin):
                page = origin + "/downloads.html"
                self.app.control.navigate("main", page)
                self.app.wait_loaded("main", page)
                # The user works in the application, on a page that is not the
                # service's: the announcement goes to a native notification.
                x11.activate(self.app.xid("main"))
                self.assertTrue(self.app.invoke_from_page("conv-7", "notify_message", message)["ok"])
                # A download the user asks for there is saved, and told natively.
                self.app.click("main", "#clicked")
                saved = self.desktop.downloads / "clicado.bin"
                wait_until(saved.exists, 15, "the clicked file saved")
                saved.unlink()
                self.assertEqual(self.app.eval("main", "window.__spied"), [])
        # A poll cycle comes every 20 seconds.
        stays(lambda: self.app.eval("main", "window.__spied") == [], 21, "nothing for the page")
        # No mark of the service's pages, nor their bridge, in a foreign page.
        self.assertEqual(self.app.eval("main", "['__quilloraDesktop' in window, '__shellBridge' in window]"),
                         [False, False])
        done = sorted(n.summary for n in self.desktop.notifications.all())
        self.assertEqual(done, sorted(["Listo: clicado.bin se guardó en Descargas",
                                       "Nuevo mensaje de María López"] * 2))


MARK = "window.__e2eMark = 'page'; 1"


def marked(url):
    """The page is still the one marked, at `url`."""
    return "window.__e2eMark === 'page' && location.href === %s" % json.dumps(url)


class TestHandOvers(E2ETest):
    def setUp(self):
        super().setUp()
        self.start_service()
        self.app = self.start_app_on_service()

    def open_page(self, url):
        self.app.control.navigate("main", url)
        self.app.wait_loaded("main", url)
        self.app.eval("main", MARK)

    def test_frames_and_dangerous_schemes_reach_nothing_while_clicked_links_go_out_once(self):
        frames = ORIGIN + "/admin/test-hand-over-frames"
        self.open_page(frames)
        self.app.wait_eval("main", "window.__attacksDone === true", what="the page's attempts")
        stays(lambda: self.desktop.handed_urls() == [], 2,
              f"nothing handed to the system (got {self.desktop.handed_urls()})")
        self.assertTrue(self.app.eval("main", marked(frames)), "the page was replaced")

        self.open_page(LINKS)
        cases = [("#mailto", "mailto:rrhh@example.com"), ("#tel", "tel:+5491100000000"),
                 ("#wa-short", "https://wa.me/5491100000000")]
        for count, (selector, url) in enumerate(cases, start=1):
            with self.subTest(link=selector):
                self.app.click("main", selector)
                self.assertEqual(self.wait_handed_urls(count)[-1], url)
                self.assertTrue(self.app.eval("main", marked(LINKS)), "the links page was replaced")
        stays(lambda: self.desktop.handed_urls() == [url for _, url in cases], 1.5,
              "each link handed over once")

    def test_a_script_of_the_page_itself_reaches_the_system_at_most_once(self):
        redirects = ORIGIN + "/admin/test-hand-over-redirects"
        self.app.control.navigate("main", redirects)
        self.assertEqual(self.wait_handed_urls(1), ["https://wa.me/5491100000001"])
        stays(lambda: len(self.desktop.handed_urls()) == 1, 2.5,
              f"no second unasked hand-over (got {self.desktop.handed_urls()})")
        self.assertEqual(self.app.eval("main", "location.href"), redirects)


    def test_a_script_loop_hands_out_one_address_per_service_document_and_none_from_a_foreign_one(self):
        self.start_fixture_servers()
        mail = "mailto:rrhh@example.com"
        loop = ORIGIN + "/admin/test-hand-over-loop"
        self.open_page(loop)
        self.assertEqual(self.wait_handed_urls(1), [mail])
        # Longer than any pause between hand-overs: the loop is capped, not slowed.
        stays(lambda: self.desktop.handed_urls() == [mail], 4,
              f"one hand-over for the document (got {self.desktop.handed_urls()})")
        self.assertTrue(self.app.eval("main", marked(loop)), "the page was replaced")
        # A new document of the service has its own one.
        self.open_page(loop)
        self.assertEqual(self.wait_handed_urls(2), [mail, mail])
        stays(lambda: len(self.desktop.handed_urls()) == 2, 2, "one more for the new document")

        foreign = OTHER_PORT_ORIGIN + "/mailto-loop.html"
        self.open_page(foreign)
        attempts_before = self.app.eval("main", "window.__attempts")
        stays(lambda: len(self.desktop.handed_urls()) == 2, 4,
              f"nothing from a foreign page (got {self.desktop.handed_urls()})")
        self.assertTrue(self.app.eval("main", marked(foreign)), "the foreign page was replaced")
        # The page did try, again and again, while nothing went out.
        self.assertGreaterEqual(self.app.eval("main", "window.__attempts") - attempts_before, 8)


class TestWholeScreen(E2ETest):
    """A page that takes the whole screen can pass for anything (the
    service's login page included): only the service's own document may."""

    def setUp(self):
        super().setUp()
        self.start_service()
        self.start_fixture_servers()
        self.app = self.start_app_on_service()
        self.main = self.app.xid("main")

    def open_page(self, url):
        self.app.control.navigate("main", url)
        self.app.wait_loaded("main", url)

    def ask(self, selector, answers):
        """Clicks the page's button; returns what the page recorded once it
        has `answers` outcomes."""
        self.app.click("main", selector)
        return self.app.wait_eval("main", f"window.__asked.length >= {answers} && window.__asked",
                                  what=f"the outcome of {selector}")

    def full_screen(self):
        return "_NET_WM_STATE_FULLSCREEN" in x11.states(self.main)

    def test_a_foreign_page_gets_neither_the_whole_screen_nor_the_pointer(self):
        self.open_page(OTHER_PORT_ORIGIN + "/whole-screen.html")
        self.ask("#fullscreen", 1)
        stays(lambda: self.app.eval("main", "document.fullscreenElement === null") and not self.full_screen(),
              2, "the page and the window out of full screen")
        self.assertIn("lock refused", self.ask("#lock", 2))
        self.assertTrue(self.app.eval("main", "document.pointerLockElement === null"))

    def test_the_services_own_page_may_take_the_whole_screen_but_never_the_pointer(self):
        self.open_page(ORIGIN + "/admin/test-whole-screen")
        asked = self.ask("#fullscreen", 1)
        if asked == ["fullscreen refused"]:
            # Seen now and then from WebKit itself on a loaded machine; the
            # program's own answer for a document is the same every time.
            asked = self.ask("#fullscreen", 2)
        self.assertEqual(asked[-1], "fullscreen granted")
        wait_until(self.full_screen, 5, "the window to take the whole screen")
        self.assertTrue(self.app.eval("main", "document.fullscreenElement === document.documentElement"))
        self.app.eval("main", "document.exitFullscreen(), true")
        wait_until(lambda: not self.full_screen(), 5, "the window to leave full screen")
        self.assertEqual(self.ask("#lock", len(asked) + 1)[-1], "lock refused")
        self.assertTrue(self.app.eval("main", "document.pointerLockElement === null"))


class TestNotificationText(E2ETest):
    def test_a_candidates_markup_shows_as_written_with_and_without_body_markup(self):
        name = "<b>Ana</b> & Co"
        text = "<a href='https://evil.example'>CV</a> & <img src='file:///x'> 1<2 &amp;"
        escaped = ("&lt;a href='https://evil.example'&gt;CV&lt;/a&gt; &amp; "
                   "&lt;img src='file:///x'&gt; 1&lt;2 &amp;amp;")
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        self.focus_other_application(app)
        # The daemon as the harness starts it filters the markup out of bodies;
        # then one that announces body markup and interprets it.
        cases = [("", escaped), ("[global]\n    markup = full\n", escaped)]
        for count, (config, body) in enumerate(cases, start=1):
            with self.subTest(markup=bool(config)):
                if config:
                    self.desktop.restart_notification_daemon(config)
                reply = app.invoke_from_page("main", "notify_message",
                                             {"id": 12, "name": name, "text": text})
                self.assertTrue(reply["ok"])
                shown = wait_until(lambda: len(self.desktop.notifications.all()) >= count
                                   and self.desktop.notifications.all(), 5, f"notification {count}")
                self.assertEqual((shown[-1].summary, shown[-1].body), ("Nuevo mensaje de " + name, body))
                rendered = wait_until(self.desktop.shown_notifications, 5, "the daemon's history")
                self.assertIn("Nuevo mensaje de " + name, rendered[0])
                self.assertIn(text, rendered[0])
