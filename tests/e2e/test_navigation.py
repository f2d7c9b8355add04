"""Navigation and new-window policy, with real clicks on the service's test
links page, and the inbox poll's clock."""

import time

from harness import x11
from harness.base import E2ETest
from harness.layers import asan
from harness.service import ORIGIN
from harness.wait import stays, wait_until

LINKS = ORIGIN + "/admin/test-links"
MARK = "window.__e2eMark = 'links'; 1"
MARKED = "window.__e2eMark === 'links' && document.title === 'Enlaces de prueba'"


class NavigationTest(E2ETest):
    def setUp(self):
        super().setUp()
        self.start_service()
        self.app = self.start_app_on_service()
        self.app.control.navigate("main", LINKS)
        self.app.wait_loaded("main", LINKS)
        self.app.eval("main", MARK)

    def assert_main_kept_its_page(self):
        self.assertEqual(self.app.url("main"), LINKS)
        self.assertTrue(self.app.eval("main", MARKED), "the links page was replaced or reloaded")

    def assert_nothing_opened(self, windows_before):
        stays(lambda: set(x11.client_list()) == set(windows_before) and not self.app.popups(), 1.5,
              "no window to open")


@asan
class TestLinksInTheMainWindow(NavigationTest):
    def test_messaging_and_non_web_links_go_to_the_system_and_the_page_stays(self):
        cases = [
            ("#wa-short", "https://wa.me/5491100000000"),
            ("#wa-api", "https://api.whatsapp.com/send?phone=5491100000000"),
            ("#mailto", "mailto:rrhh@example.com"),
            ("#tel", "tel:+5491100000000"),
        ]
        windows = x11.client_list()
        for count, (selector, url) in enumerate(cases, start=1):
            with self.subTest(link=selector):
                self.app.click("main", selector)
                handed = self.wait_handed_urls(count)
                self.assertEqual(handed[-1], url)
                self.assert_main_kept_its_page()
        self.assertEqual(self.desktop.handed_urls(), [url for _, url in cases])
        self.assert_nothing_opened(windows)

    def test_conversation_address_followed_in_place_loads_in_place(self):
        self.app.click("main", "#conv-link")
        self.app.wait_loaded("main", ORIGIN + "/admin/conversations/12")
        self.assertEqual(self.app.url("main"), ORIGIN + "/admin/conversations/12")
        self.assertEqual(self.app.labels(), ["main"])
        self.assertEqual(self.desktop.handed_urls(), [])


@asan
class TestNewWindowRequests(NavigationTest):
    def test_blank_target_and_script_requests_for_a_conversation_open_only_its_window(self):
        for selector in ("#blank-conv", "#open-conv", "#blank-conv"):
            with self.subTest(request=selector):
                self.app.click("main", selector)
                conversation = wait_until(lambda: self.app.xid("conv-12"), 10, "window conv-12")
                wait_until(lambda: x11.active_window() == conversation, 5, "conv-12 in front")
                self.assertEqual(self.app.labels(), ["conv-12", "main"])
                self.assertEqual(self.app.popups(), [])
                self.assert_main_kept_its_page()
        self.assertEqual(self.app.url("conv-12"), ORIGIN + "/admin/conversations/12")
        self.assertEqual(self.desktop.handed_urls(), [])

    def test_service_addresses_that_are_no_conversation_open_as_plain_popups(self):
        cases = [("#blank-conv-slash", ORIGIN + "/admin/conversations/12/"),
                 ("#open-popup", ORIGIN + "/admin/popup")]
        for count, (selector, url) in enumerate(cases, start=1):
            with self.subTest(request=selector):
                self.app.click("main", selector)
                popups = wait_until(lambda: len(self.app.popups()) >= count and self.app.popups(), 10,
                                    f"pop-up {count}")
                wait_until(lambda: url in [p["url"] for p in self.app.popups()], 10, f"the pop-up at {url}")
                self.assertEqual(len(popups), count)
                self.assertEqual(self.app.labels(), ["main"])
                x11.activate(self.app.xid("main"))
                self.assert_main_kept_its_page()
        self.assertEqual(self.desktop.handed_urls(), [])

    def test_commands_from_a_popup_page_reach_nothing(self):
        # The main page keeps the window that its own window.open returns, so
        # that the test can act inside the (same-origin) pop-up through it.
        self.app.eval("main", """(() => { const open = window.open;
            window.open = function () { return (window.__e2ePopup = open.apply(this, arguments)); };
            return true; })()""")
        self.app.click("main", "#open-popup")
        wait_until(lambda: ORIGIN + "/admin/popup" in [p["url"] for p in self.app.popups()], 10,
                   "the pop-up at /admin/popup")
        self.app.wait_eval("main", "(() => { const w = window.__e2ePopup;"
                           " return !!w && w.location.pathname === '/admin/popup'"
                           " && w.document.readyState === 'complete'; })()", what="the pop-up's page")
        # A page-opened pop-up runs none of the window's scripts.
        self.assertEqual(self.app.eval("main", "[typeof window.__e2ePopup.__quilloraDesktop,"
                                               " typeof window.__e2ePopup.__shellBridge]"),
                         ["undefined", "undefined"])
        windows = x11.client_list()
        sent = self.app.eval("main", """(() => { const w = window.__e2ePopup; const sent = [];
            w.__e2eSettled = [];
            const record = (what, promise) => { sent.push(what); promise.then(
                v => w.__e2eSettled.push({what, accepted: true, value: String(v)}),
                e => w.__e2eSettled.push({what, accepted: false})); };
            if (w.__shellBridge) {
                record('bridge', w.__shellBridge.invoke('open_conversation', {id: 12}));
            }
            const handler = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.quilloraBridge;
            if (handler) {
                for (const secret of [undefined, '', '0'.repeat(64)]) {
                    record('handler ' + secret, handler.postMessage(
                        {secret, name: 'open_conversation', args: JSON.stringify({id: 12})}));
                }
            }
            return sent; })()""")
        stays(lambda: self.app.labels() == ["main"] and x11.client_list() == windows, 2,
              "no window to open for the pop-up's commands")
        settled = self.app.eval("main", "window.__e2ePopup.__e2eSettled")
        self.assertEqual([s for s in settled if s["accepted"]], [], (sent, settled))
        self.assertEqual(self.desktop.handed_urls(), [])

        # Nor does the raw request event that the bridge's relay listens to.
        self.app.eval("main", """(() => { const w = window.__e2ePopup; w.__e2eReplies = [];
            w.document.addEventListener('quillora-bridge-reply', e => w.__e2eReplies.push(String(e.detail)));
            w.document.dispatchEvent(new w.CustomEvent('quillora-bridge-request', {detail: JSON.stringify(
                {id: 1, name: 'open_conversation', args: JSON.stringify({id: 12})})}));
            return true; })()""")
        stays(lambda: self.app.labels() == ["main"] and x11.client_list() == windows, 2,
              "no window to open for the pop-up's raw request")
        self.assertEqual(self.app.eval("main", "window.__e2ePopup.__e2eReplies"), [])

        # The same command through the main page's own bridge does open it.
        self.app.eval("main", "window.__shellBridge.invoke('open_conversation', {id: 12}), true")
        self.app.wait_window("conv-12")

    def test_a_popup_without_an_opener_cannot_command_either(self):
        # The service's page opens its pop-up cut off from itself.
        self.app.eval("main", """(() => { const open = window.open;
            window.open = (url) => open.call(window, url, '_blank', 'noopener,width=480,height=360');
            return true; })()""")
        self.app.click("main", "#open-popup")
        wait_until(lambda: ORIGIN + "/admin/popup" in [p["url"] for p in self.app.popups()], 10,
                   "the pop-up at /admin/popup")

        def in_popup(script):
            return self.app.control.eval_popup(0, script)
        wait_until(lambda: in_popup(POPUP_READY), 10, "the pop-up's page")
        windows = x11.client_list()
        # The raw request event, and messages posted to the handler from the
        # bridge's world of the pop-up (the test builds' forger): without a
        # secret, and with the pop-up's own, which the program never gave it.
        in_popup("""(() => { window.__e2eReplies = []; window.__e2eForged = [];
            document.addEventListener('quillora-bridge-reply', e => __e2eReplies.push(String(e.detail)));
            document.addEventListener('quillora-e2e-forged', e => __e2eForged.push(JSON.parse(e.detail)));
            const args = JSON.stringify({id: 12});
            document.dispatchEvent(new CustomEvent('quillora-bridge-request',
                {detail: JSON.stringify({id: 1, name: 'open_conversation', args})}));
            for (const secret of [undefined, 'own']) {
                document.dispatchEvent(new CustomEvent('quillora-e2e-forge',
                    {detail: JSON.stringify({secret, name: 'open_conversation', args})}));
            }
            return true; })()""")
        forged = wait_until(lambda: len(in_popup("window.__e2eForged")) == 2 and in_popup("window.__e2eForged"),
                            10, "the handler's answers")
        self.assertEqual(forged, [{"ok": False, "error": "orden rechazada"}] * 2)
        stays(lambda: self.app.labels() == ["main"] and x11.client_list() == windows, 2,
              "no window to open for the pop-up's commands")
        self.assertEqual(in_popup("window.__e2eReplies"), [])

    def test_script_request_for_about_blank_is_handed_to_the_system(self):
        windows = x11.client_list()
        self.app.click("main", "#open-blank")
        self.assertEqual(self.wait_handed_urls(1), ["about:blank"])
        self.assert_nothing_opened(windows)
        self.assert_main_kept_its_page()

    def test_middle_and_ctrl_clicks_on_service_links_go_through_the_new_window_hook(self):
        cases = [
            # (selector, button, modifiers, conversation window expected, pop-ups expected)
            ("#conv-link", 2, (), "conv-12", 0),
            ("#conv-link-query", 1, ("ctrl",), "conv-12", 0),
            ("#plain", 2, (), None, 1),
            ("#conv-link-extra", 1, ("ctrl",), None, 2),
        ]
        for selector, button, modifiers, label, popups in cases:
            with self.subTest(link=selector, button=button, modifiers=modifiers):
                self.app.click("main", selector, button=button, modifiers=modifiers)
                if label:
                    # Opened or brought forward: it takes the focus, and a later
                    # click must not race that.
                    wait_until(lambda: self.app.xid(label) and x11.active_window() == self.app.xid(label),
                               10, f"window {label} in front")
                wait_until(lambda: len(self.app.popups()) == popups, 10, f"{popups} pop-up(s)")
                x11.activate(self.app.xid("main"))
                self.assert_main_kept_its_page()
        self.assertEqual(self.app.labels(), ["conv-12", "main"])
        self.assertEqual(self.desktop.handed_urls(), [])


POPUP = ORIGIN + "/admin/popup"
POPUP_READY = "document.readyState === 'complete' && location.href === %r" % POPUP


@asan
class TestPopups(NavigationTest):
    """A pop-up the service opens follows the same navigation policy as
    every window."""

    def test_a_service_popup_hands_whatsapp_to_the_system_and_dangerous_schemes_nowhere(self):
        self.app.click("main", "#open-popup")
        self.app.wait_eval_popup(0, POPUP_READY, what="the pop-up's page")
        self.app.control.eval_popup(0, "window.__e2eMark = 'popup'; 1")
        for selector in ("#smb", "#search"):
            with self.subTest(link=selector):
                self.app.click_popup(0, selector)
                stays(lambda: self.desktop.handed_urls() == [], 1.5,
                      f"nothing handed to the system (got {self.desktop.handed_urls()})")
        self.app.click_popup(0, "#wa")
        self.assertEqual(self.wait_handed_urls(1), ["https://wa.me/5491100000003"])
        stays(lambda: self.desktop.handed_urls() == ["https://wa.me/5491100000003"], 1.5, "one hand-over")
        self.assertTrue(self.app.control.eval_popup(0, POPUP_READY + " && window.__e2eMark === 'popup'"),
                        "the pop-up left its page")
        self.assertEqual(self.app.labels(), ["main"])


class TestPollClock(E2ETest):
    COUNTER = ("(() => { window.__e2ePolls = 0; window.__quilloraPoll = () => { window.__e2ePolls++; };"
               " return true; })()")

    def test_service_page_in_main_is_polled_and_nothing_is_polled_after_main_closes(self):
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", ORIGIN + "/admin/poll-probe")
        app.wait_loaded("main", ORIGIN + "/admin/poll-probe")
        self.assertTrue(app.command("main", "open_conversation", {"id": 7})["ok"])
        app.wait_window("conv-7")
        app.wait_loaded("conv-7", ORIGIN + "/admin/conversations/7")
        app.eval("conv-7", self.COUNTER)

        app.wait_eval("main", "window.__pollCalls >= 1", timeout=30, what="a poll call in main")
        self.assertEqual(app.eval("conv-7", "window.__e2ePolls"), 0, "a conversation window was polled")

        x11.close(app.xid("main"))
        wait_until(lambda: app.labels() == ["conv-7"], 10, "the main window to close")
        closed = time.monotonic()
        while time.monotonic() - closed < 22:
            self.assertTrue(app.running(), "the program ended with a conversation window open")
            time.sleep(1)
        self.assertEqual(app.eval("conv-7", "window.__e2ePolls"), 0)
