"""A window whose page is not the service's says so in a strip of its own
above the page, is titled by that page's host rather than by the page, and
leads back to the service; a pop-up showing such a page cannot move the
window that opened it."""

import json

from harness import x11
from harness.base import E2ETest
from harness.fixtures import OTHER_HOST_ORIGIN, OTHER_PORT_ORIGIN
from harness.service import ORIGIN
from harness.wait import stays, wait_until

LIST = ORIGIN + "/admin/conversations"
BACK = "Volver al servicio"


class TestForeignPages(E2ETest):
    def setUp(self):
        super().setUp()
        self.start_service()
        self.start_fixture_servers()
        self.app = self.start_app_on_service()

    def leave_for(self, label, address):
        """The window's page sends it to `address`, as a page of the service can."""
        self.app.eval(label, f"location.href = {json.dumps(address)}, true")
        self.app.wait_loaded(label, address)

    def page_strip(self, label):
        return wait_until(lambda: self.app.window(label).get("page_strip"), 10,
                          f"the page strip of {label!r}")

    def test_a_foreign_page_in_main_says_so_and_the_strip_leads_back(self):
        app = self.app
        app.control.navigate("main", LIST)
        app.wait_loaded("main", LIST)
        self.assertNotIn("page_strip", app.window("main"), "a strip over the service's page")

        # The service's own host on another port is someone else's page.
        foreign = OTHER_PORT_ORIGIN + "/foreign.html"
        self.leave_for("main", foreign)
        strip = self.page_strip("main")
        self.assertEqual((strip["text"], strip["label"]),
                         ("Página externa · localhost:8444", BACK))
        app.wait_title("main", "localhost:8444 · Quillora")
        stays(lambda: app.title("main") == "localhost:8444 · Quillora", 1,
              "the title to stay the host's, not the page's own")

        # A real click on the strip's button: back to the last page of the service.
        main = app.xid("main")
        x11.activate(main)
        x11.click(main, *strip["button"])
        app.wait_loaded("main", LIST)
        wait_until(lambda: "page_strip" not in app.window("main"), 10, "the strip to go")
        wait_until(lambda: app.title("main").startswith("Quillora"), 10,
                   "the inbox's title back in main")

        # A page over plain http, from another host, says so too.
        self.leave_for("main", OTHER_HOST_ORIGIN + "/foreign.html")
        self.assertEqual(self.page_strip("main")["text"], "Página externa · 127.0.0.1:18080")
        app.wait_title("main", "127.0.0.1:18080 · Quillora")

    def test_a_conversation_window_on_a_foreign_page_is_titled_by_its_host(self):
        app = self.app
        app.eval("main", "window.__shellBridge.invoke('open_conversation', {id: 12}), true")
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        self.leave_for("conv-12", OTHER_HOST_ORIGIN + "/foreign.html")
        strip = self.page_strip("conv-12")
        self.assertEqual((strip["text"], strip["label"]), ("Página externa · 127.0.0.1:18080", BACK))
        app.wait_title("conv-12", "127.0.0.1:18080 · Quillora")
        conversation = app.xid("conv-12")
        x11.activate(conversation)
        x11.click(conversation, *strip["button"])
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        wait_until(lambda: "page_strip" not in app.window("conv-12"), 10, "the strip to go")
        wait_until(lambda: not app.title("conv-12").startswith("127.0.0.1"), 10,
                   "the conversation's own title back")

    def test_a_foreign_popup_cannot_move_its_opener(self):
        app = self.app
        # A button of the service's page opens a pop-up; a real click opens it.
        app.eval("main", """(() => { const b = document.createElement('button');
            b.id = 'e2e-open'; b.textContent = 'Abrir';
            b.style = 'position: fixed; top: 80px; left: 80px; z-index: 99999';
            b.onclick = () => {
              window.__e2ePopup = window.open(window.__e2eTarget, '_blank', 'width=480,height=360');
            };
            document.body.append(b); return true; })()""")

        # The service's own pop-up keeps its link to the window that opened it.
        app.eval("main", f"window.__e2eTarget = {json.dumps(ORIGIN + '/admin/popup')}, true")
        app.click("main", "#e2e-open")
        wait_until(lambda: len(app.popups()) == 1, 10, "the service's pop-up")
        self.assertIs(app.wait_eval_popup(0, "document.readyState === 'complete' && "
                                             "location.pathname === '/admin/popup' && !!window.opener"),
                      True)
        app.eval("main", "window.__e2ePopup.close(), true")
        wait_until(lambda: not app.popups(), 10, "the service's pop-up to close")

        # A foreign pop-up tries to send its opener to a page of its own.
        page = app.url("main")
        attack = OTHER_PORT_ORIGIN + "/opener-attack.html"
        app.eval("main", f"window.__e2eTarget = {json.dumps(attack)}, true")
        app.click("main", "#e2e-open")
        wait_until(lambda: [p["url"] for p in app.popups()] == [attack], 10, "the foreign pop-up")
        outcome = app.wait_eval_popup(0, "document.readyState === 'complete' &&"
                                             " document.getElementById('result').textContent")
        stays(lambda: app.url("main") == page, 3, "main to keep the service's page")
        self.assertEqual(outcome, "sin opener")
        self.assertNotIn("page_strip", app.window("main"))
