"""Commands sent by pages through their bridge, who may send them, and the
announcements and unread title they lead to."""

import json
import time
import urllib.parse

from harness import x11
from harness.base import MAIN_TITLE, START_PAGE, E2ETest
from harness.fixtures import OTHER_HOST_ORIGIN, OTHER_PORT_ORIGIN, OTHER_SCHEME_ORIGIN
from harness.layers import asan
from harness.notifications import Notification
from harness.service import ORIGIN
from harness.wait import stays, wait_until

LINKS = ORIGIN + "/admin/test-links"
BANNER = """(() => {
    const b = document.getElementById('qlr-banner');
    return b ? b.innerText : null;
})()"""
REMOVE_BANNER = "(() => { const b = document.getElementById('qlr-banner'); if (b) b.remove(); return true; })()"
# The page's own poll would set the unread title and announce on its own;
# these tests drive the commands themselves.
SILENCE_POLL = """(() => {
    try {
        Object.defineProperty(window, '__quilloraPoll', {value: undefined, writable: true, configurable: true});
    } catch (e) {
        window.__quilloraPoll = undefined;
    }
    return !window.__quilloraPoll;
})()"""


# The one answer to a refused command.
REFUSED = "orden rechazada"
# Whether the page has the bridge's global, or the page script's mark.
NO_BRIDGE = "[typeof window.__shellBridge !== 'undefined', '__quilloraDesktop' in window]"
# The event the bridge's relay listens to, sent as a page would without the
# bridge; every reply to it is recorded.
RAW_REQUEST = """(() => {
    window.__e2eRawReplies = [];
    document.addEventListener('quillora-bridge-reply', e => window.__e2eRawReplies.push(String(e.detail)));
    document.dispatchEvent(new CustomEvent('quillora-bridge-request',
        {detail: JSON.stringify({id: 1, name: %(name)r, args: JSON.stringify(%(args)s)})}));
    return true;
})()"""
# A message posted to the handler from the bridge's world of the document
# (the test builds' forger); its answer lands in window.__e2eForged.
FORGE = """(() => {
    window.__e2eForged = null;
    document.addEventListener('quillora-e2e-forged', e => { window.__e2eForged = JSON.parse(e.detail); });
    document.dispatchEvent(new CustomEvent('quillora-e2e-forge', {detail: JSON.stringify(
        {secret: %(secret)r, name: %(name)r, args: %(args)r})}));
    return true;
})()"""


def unread_title(count):
    return f"Quillora · {count} por atender"


class CommandTest(E2ETest):
    def open_page(self, app, url, label="main"):
        app.control.navigate(label, url)
        app.wait_loaded(label, url)
        if url.startswith(ORIGIN):
            self.assertTrue(app.eval(label, SILENCE_POLL), "could not silence the page's poll")

    def start_on_links(self):
        self.start_service()
        app = self.start_app_on_service()
        self.open_page(app, LINKS)
        return app

    def invoke(self, app, name, args, label="main"):
        return app.invoke_from_page(label, name, args)


@asan
class TestUnreadTitle(CommandTest):
    def test_set_unread_sets_the_main_title_and_refused_counts_leave_it(self):
        app = self.start_on_links()
        accepted = [({"count": 3}, unread_title(3)),
                    ({"count": 0}, MAIN_TITLE),
                    ({"count": 4294967295, "extra": "ignored"}, unread_title(4294967295)),
                    ({"count": 3}, unread_title(3))]
        for args, title in accepted:
            with self.subTest(args=args):
                self.assertEqual(self.invoke(app, "set_unread", args), {"ok": True, "value": None})
                app.wait_title("main", title)

        refused = [{"count": -1}, {"count": 4294967296}, {"count": 2.5}, {"count": "3"},
                   {"count": None}, {"count": True}, {}]
        for args in refused:
            with self.subTest(args=args):
                self.assertFalse(self.invoke(app, "set_unread", args)["ok"])
        stays(lambda: app.title("main") == unread_title(3), 1.5, "the title to stay")

    def test_conversation_page_may_open_another_conversation(self):
        app = self.start_on_links()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        reply = self.invoke(app, "open_conversation", {"id": 7, "title": None}, label="conv-12")
        self.assertEqual(reply, {"ok": True, "value": None})
        app.wait_window("conv-7")
        self.assertFalse(self.invoke(app, "open_conversation", {"id": 31, "title": 5}, label="conv-12")["ok"])
        self.assertEqual(app.labels(), ["conv-12", "conv-7", "main"])


@asan
class TestPermissions(CommandTest):
    def test_pages_outside_the_service_origin_and_unknown_names_are_refused(self):
        app = self.start_on_links()
        self.start_fixture_servers()
        self.assertTrue(self.invoke(app, "set_unread", {"count": 3})["ok"])
        app.wait_title("main", unread_title(3))

        for name in ("Set_Unread", "SET_UNREAD", "set_unread ", "set_unrea", "set_unread_x"):
            with self.subTest(name=name):
                self.assertFalse(self.invoke(app, name, {"count": 7})["ok"])

        # A cross-origin frame inside a service page finds no bridge, and a
        # message from the bridge's own world in the frame is refused by the
        # handler: no secret, a wrong one, and the frame's, which it never had.
        app.eval("main", """(() => {
            window.__e2eFrame = null;
            addEventListener('message', e => { if (e.data && e.data.e2eFrameResults) window.__e2eFrame = e.data.e2eFrameResults; });
            const f = document.createElement('iframe');
            f.src = %r;
            document.body.appendChild(f);
            return true;
        })()""" % (OTHER_PORT_ORIGIN + "/frame-attack.html"))
        attempts = app.wait_eval("main", "window.__e2eFrame", timeout=30, what="the frame's attempts")
        self.assertEqual([a for a in attempts if a["accepted"]], [], attempts)
        outcomes = {a["what"]: a["error"] for a in attempts}
        self.assertEqual(outcomes["raw request event"], "no answer", attempts)
        handler = [what for what in outcomes if what.startswith("handler")]
        self.assertEqual(len(handler), 4, attempts)
        for what in handler:
            self.assertEqual(outcomes[what], "refused: " + REFUSED, what)
        # The same way from the service's own document speaks for the window.
        self.assertEqual(app.eval("main", FORGE % {"secret": "own", "name": "set_unread",
                                                   "args": json.dumps({"count": 5})}), True)
        app.wait_eval("main", "window.__e2eForged", what="the forged message's answer")
        app.wait_title("main", unread_title(5))

        for origin in (OTHER_HOST_ORIGIN, OTHER_PORT_ORIGIN, OTHER_SCHEME_ORIGIN):
            with self.subTest(page=origin):
                self.open_page(app, origin + "/foreign.html")
                self.assert_no_bridge(app, "main")

        # A foreign page's window is titled by its host, and none of the
        # pages' attempts moves it.
        foreign_title = urllib.parse.urlsplit(OTHER_SCHEME_ORIGIN).netloc + " · Quillora"
        app.wait_title("main", foreign_title)
        stays(lambda: app.title("main") == foreign_title, 1.5, "the title to stay")
        self.assertEqual(app.labels(), ["main"])
        self.assertEqual(self.desktop.notifications.all(), [])

    def test_a_frame_of_the_services_own_page_gets_no_bridge(self):
        app = self.start_on_links()
        page = ORIGIN + "/admin/test-framing?src=" + "/admin/test-links"
        self.open_page(app, page)
        frame = "document.getElementById('frame').contentWindow"
        app.wait_eval("main", f"{frame}.document.readyState === 'complete'"
                              f" && {frame}.location.pathname === '/admin/test-links'", what="the frame's page")
        self.assertEqual(app.eval("main", f"[typeof {frame}.__shellBridge, '__quilloraDesktop' in {frame},"
                                          " typeof window.__shellBridge]"),
                         ["undefined", False, "object"])

    def assert_no_bridge(self, app, label):
        """The document has no sign of the bridge: no global, no mark of the
        page script, and no answer to the raw request event."""
        self.assertEqual(app.eval(label, NO_BRIDGE), [False, False])
        request = RAW_REQUEST % {"name": "set_unread", "args": '{"count": 7}'}
        self.assertTrue(app.eval(label, request))
        stays(lambda: app.eval(label, "window.__e2eRawReplies") == [], 1, "no answer")

    def test_the_start_page_may_send_no_command(self):
        app = self.start_app()  # no service: main stays on the start page
        app.wait_loaded("main", START_PAGE)
        self.assert_no_bridge(app, "main")
        # Sent as the page would, the program refuses each command alike.
        for name, args in (("set_unread", {"count": 3}), ("open_conversation", {"id": 7}),
                           ("notify_message", {"id": 7, "name": "Ana", "text": "Hola"})):
            with self.subTest(name=name):
                reply = app.command("main", name, args)
                self.assertFalse(reply["ok"], reply)
                self.assertEqual(reply["error"], REFUSED)
        stays(lambda: app.title("main") == MAIN_TITLE, 1, "the title to stay")
        self.assertEqual(app.labels(), ["main"])
        self.assertEqual(self.desktop.notifications.all(), [])


class TestAnnouncements(CommandTest):
    @asan
    def test_in_background_the_daemon_shows_it_and_main_shows_the_last_one_on_focus(self):
        app = self.start_on_links()
        other = self.focus_other_application(app)
        cases = [
            ({"id": 4, "name": "ñ" * 100, "text": "x" * 300}, ("Nuevo mensaje de " + "ñ" * 80, "x" * 240)),
            ({"id": 0, "name": "2 conversaciones más", "text": "Tienen respuestas nuevas"},
             ("2 conversaciones más", "Tienen respuestas nuevas")),
            ({"id": 7, "name": "Jorge Pérez", "text": ""}, ("Nuevo mensaje de Jorge Pérez", "Te escribió en WhatsApp")),
            ({"id": 12, "name": "María López", "text": "¿Sigue abierta?"},
             ("Nuevo mensaje de María López", "¿Sigue abierta?")),
        ]
        for count, (args, (summary, body)) in enumerate(cases, start=1):
            with self.subTest(args=args):
                self.assertEqual(self.invoke(app, "notify_message", args), {"ok": True, "value": None})
                shown = wait_until(lambda: len(self.desktop.notifications.all()) >= count
                                   and self.desktop.notifications.all(), 5, f"notification {count}")
                self.assertEqual((shown[-1].summary, shown[-1].body), (summary, body))
        self.assertIsNone(app.eval("main", BANNER), "a banner showed while in the background")

        # Back in the main window: the last notification shows as the banner, once.
        x11.activate(app.xid("main"))
        banner = app.wait_eval("main", BANNER, what="the banner of the last notification")
        self.assertIn("Nuevo mensaje de María López", banner)
        self.assertIn("¿Sigue abierta?", banner)
        app.click("main", "#qlr-banner button:not([aria-label])")
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")

        app.eval("main", REMOVE_BANNER)
        x11.activate(other)
        x11.activate(app.xid("main"))
        stays(lambda: app.eval("main", BANNER) is None, 2, "no second banner")
        self.assertEqual(len(self.desktop.notifications.all()), len(cases))

    def test_a_notification_older_than_two_minutes_gives_no_banner_on_focus(self):
        app = self.start_on_links()
        other = self.focus_other_application(app)
        self.invoke(app, "notify_message", {"id": 12, "name": "María López", "text": "¿Sigue abierta?"})
        wait_until(lambda: self.desktop.notifications.all(), 5, "the native notification")
        time.sleep(122)  # the replay window is 120 s on a monotonic clock
        x11.activate(app.xid("main"))
        stays(lambda: app.eval("main", BANNER) is None, 2, "no banner for the old notification")
        # The focus gain emptied the record: coming back again shows nothing either.
        x11.activate(other)
        x11.activate(app.xid("main"))
        stays(lambda: app.eval("main", BANNER) is None, 2, "still no banner")

    def test_while_working_in_the_app_it_is_a_banner_where_the_user_looks_or_nothing(self):
        app = self.start_on_links()
        x11.activate(app.xid("main"))
        self.invoke(app, "notify_message", {"id": 7, "name": "Jorge Pérez", "text": "Te envío mi CV"})
        banner = app.wait_eval("main", BANNER, what="the banner")
        self.assertIn("Nuevo mensaje de Jorge Pérez", banner)
        self.assertIn("Te envío mi CV", banner)
        app.eval("main", REMOVE_BANNER)

        # The focused window shows conversation 12: its announcement is dropped,
        # another conversation's is the banner in that window, not in main
        # behind it.
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        x11.activate(app.xid("conv-12"))
        self.invoke(app, "notify_message", {"id": 12, "name": "María López", "text": "Hola"})
        stays(lambda: app.eval("main", BANNER) is None and app.eval("conv-12", BANNER) is None, 1.5,
              "no banner for the conversation in view")
        self.invoke(app, "notify_message", {"id": 13, "name": "Lucía Fernández", "text": "Gracias"})
        self.assertIn("Nuevo mensaje de Lucía Fernández",
                      app.wait_eval("conv-12", BANNER, what="banner 13 in the focused window"))
        self.assertIsNone(app.eval("main", BANNER))
        app.eval("conv-12", REMOVE_BANNER)

        # The summary's button shows the conversation list in main.
        x11.activate(app.xid("main"))
        self.invoke(app, "notify_message", {"id": 0, "name": "2 conversaciones más",
                                            "text": "Tienen respuestas nuevas"})
        app.wait_eval("main", "(document.getElementById('qlr-banner') || {}).innerText"
                      " && document.getElementById('qlr-banner').innerText.includes('2 conversaciones más')",
                      what="the summary banner")
        app.click("main", "#qlr-banner button:not([aria-label])")
        app.wait_url("main", lambda u: u == ORIGIN + "/admin/conversations", what="the list in main")
        self.assertEqual(app.labels(), ["conv-12", "main"])
        self.assertEqual(self.desktop.notifications.all(), [])

    def test_a_focused_window_that_cannot_show_the_banner_gets_a_native_notification(self):
        service = self.start_service()
        app = self.start_app_on_service()
        self.start_fixture_servers()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        self.assertTrue(app.eval("conv-12", SILENCE_POLL))
        replies = [{"id": 7, "name": "Jorge Pérez", "text": "Gracias"},
                   {"id": 8, "name": "Ana Ruiz", "text": "Hola"}]
        pages = [OTHER_HOST_ORIGIN + "/foreign.html", START_PAGE]
        for count, (page, reply) in enumerate(zip(pages, replies), start=1):
            with self.subTest(page=page):
                if page == START_PAGE:
                    service.stop()  # the start page waits for the service
                app.control.navigate("main", page)
                app.wait_loaded("main", page)
                x11.activate(app.xid("main"))
                wait_until(lambda: app.window("main")["focused"], 10, "main focused")
                # Sent by the conversation window's page, as its own poll would not.
                self.assertTrue(app.command("conv-12", "notify_message", reply)["ok"])
                shown = wait_until(lambda: len(self.desktop.notifications.all()) >= count
                                   and self.desktop.notifications.all(), 5, f"notification {count}")
                self.assertEqual(shown[-1].summary, "Nuevo mensaje de " + reply["name"])
                self.assertIsNone(app.eval("conv-12", BANNER))


class TestInboxLoop(E2ETest):
    def test_a_reply_found_by_the_poll_reaches_the_daemon_and_the_title(self):
        service = self.start_service()
        app = self.start_app_on_service()
        # The first poll takes note of the inbox (three unread) without announcing.
        app.wait_title("main", unread_title(3), timeout=30)
        self.assertEqual(self.desktop.notifications.all(), [])

        self.focus_other_application(app)
        service.message(31, "¿Hay novedades?")
        shown = wait_until(self.desktop.notifications.all, 30, "the notification of the new reply")
        self.assertEqual(shown, [Notification(shown[0].app_name, "Nuevo mensaje de Lucía Fernández",
                                              "¿Hay novedades?")])
        app.wait_title("main", unread_title(4))
