"""Downloads land in the Downloads folder under a free name, never over an
existing file and never as a hidden file, with notices in the service's page
that started them. A page that is not the service's saves only what the user
asked for, and hears nothing of it."""

import os
import tempfile

from harness.base import E2ETest
from harness.fixtures import OTHER_HOST_ORIGIN
from harness.service import ORIGIN
from harness.wait import stays, wait_until

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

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

    def test_hidden_names_are_saved_without_their_dot(self):
        service = self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        self.assertTrue(app.eval("main", RECORD_TOASTS))
        # An attachment named ".profile", and a file named only by its
        # address, of a type that no page shows.
        cases = [("/files/perfil", "profile"), ("/files/.bashrc", "bashrc")]
        for path, name in cases:
            with self.subTest(path=path):
                app.eval("main", f"location.href = {path!r}; 1")
                saved = self.desktop.downloads / name
                wait_until(lambda: saved.exists() and saved.read_bytes() == service.get(path), 15,
                           f"{name} saved")
        try:
            wait_until(lambda: app.eval("main", "window.__e2eToasts.length") >= 4, 10, "the notices")
        except AssertionError:
            pass  # compared below, to show which are missing
        toasts = app.eval("main", "window.__e2eToasts")
        self.assertEqual(sorted(t[0] for t in toasts), sorted(
            [f"Descargando {name}…" for _, name in cases] +
            [f"Listo: {name} se guardó en Descargas" for _, name in cases]))
        self.assertEqual(sorted(p.name for p in self.desktop.downloads.iterdir()), ["bashrc", "profile"])

    def test_without_a_download_folder_of_its_own_files_go_to_a_private_downloads_folder(self):
        # xdg-user-dirs disables a folder by setting it to the home folder.
        (self.desktop.config / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/"\n', encoding="utf-8")
        service = self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        app.eval("main", "location.href = '/files/perfil'; 1")
        folder = self.desktop.home / "Downloads"
        saved = folder / "profile"
        wait_until(lambda: saved.exists() and saved.read_bytes() == service.get("/files/perfil"), 15,
                   "the file saved in ~/Downloads")
        self.assertEqual(folder.stat().st_mode & 0o777, 0o700)
        self.assertFalse((self.desktop.home / ".profile").exists())
        self.assertFalse((self.desktop.home / "profile").exists())


class TestForeignPagesDownloads(E2ETest):
    def setUp(self):
        super().setUp()
        self.start_service()
        self.app = self.start_app_on_service()
        self.start_fixture_servers()

    def notice_bar(self):
        return self.app.window("main").get("notice_bar")

    def files_named(self, *prefixes):
        """Files anywhere under the test's desktop (its home folder included)
        and in the shared temporary folder whose names start with one of
        `prefixes`."""
        found = [n for n in os.listdir(tempfile.gettempdir()) if n.startswith(prefixes)]
        for folder, _, names in os.walk(self.desktop.root):
            found += [os.path.join(folder, n) for n in names if n.startswith(prefixes)]
        return found

    def test_silent_downloads_leave_nothing_and_the_window_says_so(self):
        # Nothing is evaluated in the page meanwhile: the program's own
        # scripts would count as the user's gesture.
        for mode, name in (("iframe", "oculto.bin"), ("anchor", "sigiloso.txt")):
            with self.subTest(mode=mode):
                self.app.control.navigate("main", OTHER_HOST_ORIGIN + "/downloads.html?silent=" + mode)
                wait_until(lambda: self.notice_bar() == "Descarga bloqueada porque no la pediste tú: " + name, 20,
                           f"the notice of the blocked {name}")
        stays(lambda: not self.files_named("oculto", "sigiloso"), 1.5, "nothing saved")
        self.assertEqual(list(self.desktop.downloads.iterdir()), [])
        self.assertEqual(self.app.eval("main", "window.__spied"), [], "the page heard of it")
        self.assertEqual(self.desktop.notifications.all(), [])

    def test_a_clicked_download_on_a_foreign_page_is_saved_and_told_natively(self):
        page = OTHER_HOST_ORIGIN + "/downloads.html"
        self.app.control.navigate("main", page)
        self.app.wait_loaded("main", page)
        self.app.click("main", "#clicked")
        saved = self.desktop.downloads / "clicado.bin"
        wait_until(lambda: saved.exists() and saved.read_bytes() == b"contenido de clicado\n", 15,
                   "the clicked file saved")
        wait_until(lambda: [n for n in self.desktop.notifications.all()
                            if n.summary == "Listo: clicado.bin se guardó en Descargas"], 10,
                   "the native notice of the download")
        self.assertIsNone(self.notice_bar())
        self.assertEqual(self.app.eval("main", "window.__spied"), [], "the page heard of it")
