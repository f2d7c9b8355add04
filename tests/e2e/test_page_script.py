"""The page script inside the real program: the notices that the shell calls."""

import json

from harness.base import START_PAGE, E2ETest
from harness.service import ORIGIN
from harness.wait import wait_until

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

# The toast shows once, and is said once by the live region.
TOAST = """(() => {
    const shown = window.__quilloraToast(%s, 0);
    const found = [...document.querySelectorAll('div')].filter(d => d.textContent === %s && !d.closest('#qlr-live'));
    const said = document.querySelector('#qlr-live [role="status"]').textContent === %s;
    return found.length === 1 && found[0] === shown && said ? getComputedStyle(found[0]).position : null;
})()"""

BANNER = """(() => {
    const b = document.getElementById('qlr-banner');
    if (!b) return null;
    return {text: b.innerText, button: [...b.querySelectorAll('button')].map(x => x.textContent)};
})()"""


class TestNotices(E2ETest):
    def test_toast_shows_as_plain_text_on_the_start_page_and_on_service_pages(self):
        app = self.start_app()
        app.wait_eval("main", "document.getElementById('title').textContent === 'No se puede conectar con el servicio'",
                      timeout=15, what="the start page without the service")
        self.assert_toasts(app, START_PAGE)
        self.start_service()
        app.wait_loaded("main", ORIGIN + "/admin")
        self.assert_toasts(app, ORIGIN + "/admin")

    def assert_toasts(self, app, page):
        self.assertEqual(app.url("main"), page)
        for text in ("hola", '<b>Listo: "informe".pdf</b>'):
            with self.subTest(page=page, text=text):
                literal = json.dumps(text)
                self.assertEqual(app.eval("main", TOAST % (literal, literal, literal)), "fixed")

    def test_banner_shows_the_message_and_its_button_opens_the_conversation(self):
        self.start_service()
        app = self.start_app_on_service()
        app.eval("main", "window.__quilloraBanner(7, 'Jorge Pérez', 'Te envío mi CV'); 1")
        banner = app.wait_eval("main", BANNER, what="the banner")
        self.assertIn("Nuevo mensaje de Jorge Pérez", banner["text"])
        self.assertIn("Te envío mi CV", banner["text"])
        self.assertIn("Abrir conversación", banner["button"])

        app.click("main", "#qlr-banner button:not([aria-label])")
        app.wait_window("conv-7")
        app.wait_loaded("conv-7", ORIGIN + "/admin/conversations/7")
        self.assertIsNone(app.eval("main", BANNER), "the banner stayed after opening")


class TestPollRevalidation(E2ETest):
    LIST = "/admin/conversations?filter=todas"
    POLL = "window.__quilloraPoll(), true"

    def test_a_poll_of_an_unchanged_inbox_is_answered_not_modified_and_a_change_is_fetched(self):
        service = self.start_service()
        app = self.start_app_on_service()

        def answers():
            return [r["status"] for r in service.requests() if r["path"] == self.LIST and "status" in r]

        def poll_answered(count):
            app.eval("main", self.POLL)
            return wait_until(lambda: len(answers()) >= count and answers(), 15, f"poll {count} answered")

        service.clear_requests()
        poll_answered(1)
        # The web view's HTTP cache revalidates: the unchanged list is not sent again.
        self.assertEqual(poll_answered(2)[-1], 304, answers())
        service.message(12, "¿Sigue abierta?", name="María López")
        self.assertEqual(poll_answered(3)[-1], 200, answers())


ROW_BUTTONS = """(() => {
    const rows = [...document.querySelectorAll('.norva-inbox-row[data-testid^="conversation-row-"]')];
    if (!rows.length) return null;
    return rows.map((row) => {
        const buttons = row.querySelectorAll('[data-qlr-row-pop]');
        const look = buttons.length ? getComputedStyle(buttons[0]) : null;
        const named = buttons.length > 0 && 'conversation-row-' + buttons[0].getAttribute('data-qlr-row-pop') === row.dataset.testid;
        return [row.dataset.testid, buttons.length, look && look.width, look && look.backgroundImage.startsWith('url('), named];
    });
})()"""


class TestRowButtons(E2ETest):
    def test_every_inbox_row_has_one_drawn_button_and_a_click_opens_its_conversation_apart(self):
        service = self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", ORIGIN + "/admin/conversations")
        app.wait_loaded("main", ORIGIN + "/admin/conversations")
        rows = app.wait_eval("main", ROW_BUTTONS, what="the inbox rows")
        self.assertEqual({tuple(r[1:]) for r in rows}, {(1, "30px", True, True)}, rows)

        # The service's own re-rendering of the list keeps one button per row.
        service.message(12, "¿Sigue abierta?", name="María López")
        app.wait_eval("main", "document.querySelector('[data-testid=\"conversation-row-12\"]')"
                              ".textContent.includes('¿Sigue abierta?')", timeout=15, what="the re-rendered list")
        rows = app.wait_eval("main", ROW_BUTTONS, what="the inbox rows after the re-render")
        self.assertEqual({tuple(r[1:]) for r in rows}, {(1, "30px", True, True)}, rows)

        page = app.url("main")
        app.click("main", '[data-testid="conversation-row-7"] [data-qlr-row-pop]')
        app.wait_window("conv-7")
        app.wait_loaded("conv-7", ORIGIN + "/admin/conversations/7")
        self.assertEqual(app.url("main"), page, "the row's own click did not run")
