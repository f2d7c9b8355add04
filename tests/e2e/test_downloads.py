"""Downloads land in the Downloads folder under a free name, never over an
existing file, with notices in the page that started them."""

from harness.base import E2ETest
from harness.service import ORIGIN
from harness.wait import stays, wait_until

LINKS = ORIGIN + "/admin/test-links"
# Records the notices the shell asks the page to show, then shows them.
RECORD_TOASTS = """(() => {
    const show = window.__quilloraToast;
    window.__e2eToasts = [];
    window.__quilloraToast = (text, ms) => { window.__e2eToasts.push([text, ms]); return show(text, ms); };
    return true;
})()"""


class TestDownloads(E2ETest):
    def start_on_links_beside_an_earlier_file(self):
        """The program on the links page, an earlier informe.pdf in Downloads;
        returns (app, that file, the bytes the service sends for it)."""
        service = self.start_service()
        app = self.start_app_on_service()
        earlier = self.desktop.downloads / "informe.pdf"
        earlier.write_bytes(b"an earlier file that must survive")
        pdf = service.get("/files/informe.pdf")
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        return app, earlier, pdf

    def test_each_download_gets_a_free_name_and_its_notices_in_its_own_window(self):
        app, earlier, pdf = self.start_on_links_beside_an_earlier_file()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")

        def click_link():
            app.click("main", "#download")

        def script_in_conversation():
            app.eval("conv-12", "location.href = '/files/informe.pdf'; 1")

        cases = [("main", click_link, "informe (1).pdf"),
                 ("conv-12", script_in_conversation, "informe (2).pdf")]
        for label, start_download, name in cases:
            with self.subTest(window=label):
                page = app.url(label)
                self.assertTrue(app.eval(label, RECORD_TOASTS))
                start_download()
                toasts = app.wait_eval(label, "window.__e2eToasts.length >= 2 && window.__e2eToasts",
                                       timeout=15, what=f"both notices in {label}")
                self.assertEqual(toasts, [[f"Descargando {name}…", 2500],
                                          [f"Listo: {name} se guardó en Descargas", 4000]])
                saved = self.desktop.downloads / name
                wait_until(lambda: saved.exists() and saved.read_bytes() == pdf, 5, f"{name} saved")
                self.assertEqual(app.url(label), page, "the page was left for the download")

        self.assertEqual(earlier.read_bytes(), b"an earlier file that must survive")
        self.assertEqual(sorted(p.name for p in self.desktop.downloads.iterdir()),
                         ["informe (1).pdf", "informe (2).pdf", "informe.pdf"])
        for label in ("main", "conv-12"):
            self.assertEqual(len(app.eval(label, "window.__e2eToasts")), 2, f"notices in {label}")

    def test_a_popups_download_gets_a_free_name_and_no_notice(self):
        app, earlier, pdf = self.start_on_links_beside_an_earlier_file()
        self.assertTrue(app.eval("main", RECORD_TOASTS))
        # The main page keeps the window that its own window.open returns.
        app.eval("main", """(() => { const open = window.open;
            window.open = function () { return (window.__e2ePopup = open.apply(this, arguments)); };
            return true; })()""")

        # A link that opens a new window on a file: the pop-up made for it
        # shows nothing and goes away.
        app.click("main", "#download-blank")
        first = self.desktop.downloads / "informe (1).pdf"
        wait_until(lambda: first.exists() and first.read_bytes() == pdf, 15, "the first pop-up's download")
        wait_until(lambda: app.popups() == [], 10, "the pop-up opened for the download to close")

        # A pop-up that shows a page stays when its page starts a download.
        app.click("main", "#open-popup")
        wait_until(lambda: ORIGIN + "/admin/popup" in [p["url"] for p in app.popups()], 10,
                   "the pop-up at /admin/popup")
        app.wait_eval("main", "(() => { const w = window.__e2ePopup;"
                      " return !!w && w.location.pathname === '/admin/popup'"
                      " && w.document.readyState === 'complete'; })()", what="the pop-up's page")
        app.eval("main", "window.__e2ePopup.location.href = '/files/informe.pdf'; true")
        second = self.desktop.downloads / "informe (2).pdf"
        wait_until(lambda: second.exists() and second.read_bytes() == pdf, 15, "the second pop-up's download")
        stays(lambda: len(app.popups()) == 1, 1, "the pop-up that showed a page")

        self.assertEqual(earlier.read_bytes(), b"an earlier file that must survive")
        self.assertEqual(sorted(p.name for p in self.desktop.downloads.iterdir()),
                         ["informe (1).pdf", "informe (2).pdf", "informe.pdf"])
        self.assertEqual(app.eval("main", "window.__e2eToasts"), [], "a pop-up's download is told nowhere")
        self.assertEqual(app.url("main"), LINKS)
