"""Downloads land in the Downloads folder under a free name, never over an
existing file, never as a hidden file and never under a name that hides a
program, with notices in the service's page that started them, each about
its own file. A page that is not the service's saves only what the user
asked for, and hears nothing of it; the service's page saves only its own
files by itself."""

import os
import subprocess
import tempfile
import uuid
from urllib.parse import quote

from harness.base import E2ETest
from harness.file_manager import FileManager
from harness.fixtures import OTHER_HOST_ORIGIN, OTHER_PORT_ORIGIN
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


def blocked_notice(quoted):
    """The window's notice of a refused download of `quoted` (a name, or a
    name with the count of those folded in)."""
    if not quoted.startswith("«"):
        quoted = "«" + quoted + "»"
    return "Descarga bloqueada porque no la pediste tú: " + quoted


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

    def test_the_services_page_saves_its_own_files_without_a_click(self):
        # Opened by the control socket, and nothing evaluated in the page:
        # the page's own script clicks a link to a service file, then saves
        # a blob of its own.
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", ORIGIN + "/admin/test-auto-download")
        pdf, note = self.desktop.downloads / "informe.pdf", self.desktop.downloads / "nota.txt"
        wait_until(lambda: pdf.exists() and note.exists()
                   and note.read_bytes() == b"del servicio\n", 20, "both files saved")
        self.assertIsNone(app.window("main").get("notice_bar"))

    def test_names_that_would_disguise_a_file_or_name_a_device_are_made_plain(self):
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        cases = [("factura\u202Efdp.exe", "factura_fdp.exe"), ("aux.pdf", "_aux.pdf"),
                 ("LPT1", "_LPT1"), ("nota\u200B.txt", "nota_.txt")]
        for sent, saved in cases:
            with self.subTest(name=ascii(sent)):
                app.eval("main", f"location.href = {'/files/nombre?n=' + quote(sent, safe='')!r}; 1")
                wait_until((self.desktop.downloads / saved).exists, 15, f"{saved} saved")
        self.assertEqual(sorted(os.listdir(self.desktop.downloads)), sorted(saved for _, saved in cases))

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

    def assert_blocked(self, name, prefix):
        """Once the download of `name` ended either way: nothing saved, and
        the window's own notice says so."""
        wait_until(lambda: self.notice_bar() or self.files_named(prefix), 20, f"the end of {name}")
        stays(lambda: not self.files_named(prefix), 1.5, "nothing saved")
        self.assertEqual(self.notice_bar(), blocked_notice(name))

    def test_silent_downloads_leave_nothing_and_the_window_says_so(self):
        # Nothing is evaluated in the page meanwhile: the program's own
        # scripts would count as the user's gesture.
        for mode, name in (("iframe", "oculto.bin"), ("anchor", "sigiloso.txt")):
            with self.subTest(mode=mode):
                self.app.control.navigate("main", OTHER_HOST_ORIGIN + "/downloads.html?silent=" + mode)
                wait_until(lambda: self.notice_bar() == blocked_notice(name), 20,
                           f"the notice of the blocked {name}")
        stays(lambda: not self.files_named("oculto", "sigiloso"), 1.5, "nothing saved")
        self.assertEqual(list(self.desktop.downloads.iterdir()), [])
        self.assertEqual(self.app.eval("main", "window.__spied"), [], "the page heard of it")
        self.assertEqual(self.desktop.notifications.all(), [])

    def test_a_burst_of_refused_downloads_gives_one_notice_at_once_and_one_for_the_rest(self):
        # Four downloads within a second: the first is told at once (its long
        # name shortened, its end kept), the others only when the gap ends,
        # folded into one notice.
        self.app.control.navigate("main", OTHER_HOST_ORIGIN + "/downloads.html?silent=burst")
        first = blocked_notice("«rafaga-1-informe-trimestral-de-…-entrevistas.bin»")
        wait_until(self.notice_bar, 20, "the first notice")
        self.assertEqual(self.notice_bar(), first)
        stays(lambda: self.notice_bar() == first, 3, "the first notice stays through the gap")
        wait_until(lambda: self.notice_bar() == blocked_notice("«rafaga-4.bin» (y 2 más)"), 6,
                   f"the folded notice (is {self.notice_bar()!r})")
        self.assertFalse(self.files_named("rafaga"), "nothing saved")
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

    def test_a_slow_download_started_before_going_back_to_the_service_saves_nothing(self):
        # The foreign page starts a download whose answer takes 3 s, then
        # goes back to the service's page, which is shown when the answer
        # arrives: the page at the start decides.
        self.app.control.navigate("main", LINKS)
        self.app.wait_loaded("main", LINKS)
        self.app.control.navigate("main", OTHER_HOST_ORIGIN + "/downloads.html?silent=back")
        wait_until(lambda: self.app.url("main") == LINKS, 15, "back on the service's page")
        self.assertTrue(self.app.eval("main", RECORD_TOASTS))
        self.assert_blocked("lento.bin", "lento")
        self.assertEqual(list(self.desktop.downloads.iterdir()), [])
        self.assertEqual(self.app.eval("main", "window.__e2eToasts"), [], "the service's page told of it")

    def test_a_foreign_frame_in_a_service_page_saves_nothing_without_a_click(self):
        # The service's page frames a page of another origin, which loads a
        # file of its own into a hidden frame.
        frame = OTHER_PORT_ORIGIN + "/downloads.html?silent=iframe"
        self.app.control.navigate("main", ORIGIN + "/admin/test-framing?src=" + quote(frame, safe=""))
        self.assert_blocked("oculto.bin", "oculto")
        self.assertEqual(list(self.desktop.downloads.iterdir()), [])

    def test_a_click_on_a_page_does_not_let_its_later_load_of_the_same_address_save_a_file(self):
        # The user clicks a link that shows a page; a second later that page
        # loads its own address again, with no click, and the address now
        # answers with a file.
        page = OTHER_HOST_ORIGIN + "/downloads.html?turncoat=" + uuid.uuid4().hex
        self.app.control.navigate("main", page)
        self.app.wait_loaded("main", page)
        self.app.click("main", "#turncoat")
        self.assert_blocked("cambiado.bin", "cambiado")
        self.assertIn("/turncoat?id=", self.app.url("main"), "the clicked page stays")
        self.assertEqual(list(self.desktop.downloads.iterdir()), [])


class TestDownloadsInTheBackground(E2ETest):
    """Downloads that end while another application is in front: "Descarga
    completada" and its "Abrir"."""

    def choose_with_context_menu(self):
        """Runs the daemon with a menu program that picks the line of the label
        written into the returned file, as a user picks a button in its
        context menu (dunstctl context)."""
        want = self.desktop.root / "menu-choice"
        menu = self.desktop.root / "menu.sh"
        menu.write_text("#!/bin/sh\n"
                        f"grep -F -m1 \"#$(cat '{want}') (\"\n", encoding="utf-8")
        menu.chmod(0o755)
        self.desktop.restart_notification_daemon(f"[global]\n    dmenu = {menu}\n")
        return want

    def completed(self):
        return [n.body for n in self.desktop.notifications.all() if n.summary == "Descarga completada"]

    def test_two_downloads_of_one_address_ending_in_the_other_order_each_name_their_own_file(self):
        service = self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        self.assertTrue(app.eval("main", RECORD_TOASTS))
        self.focus_other_application(app)
        # Two downloads of one address, neither a navigation of the page:
        # the first one's answer stops halfway, the second one's comes whole.
        # (WebKit starts one download per task: the second comes later.)
        app.eval("main", """(() => { const save = () => {
            const a = document.createElement('a');
            a.href = '/files/turnos.pdf';
            a.download = 'turnos.pdf';
            document.body.appendChild(a);
            a.click(); };
            save(); setTimeout(save, 500); return true; })()""")
        first, second = self.desktop.downloads / "turnos.pdf", self.desktop.downloads / "turnos (1).pdf"
        wait_until(lambda: second.exists() and second.read_bytes() == b"rapido\n", 15,
                   "the second download saved first")
        wait_until(lambda: self.completed() == ["turnos (1).pdf"], 10, "its notification")
        service.configure()  # the first one's answer goes on
        wait_until(lambda: first.exists() and first.read_bytes() == b"lento\n" * 2000, 15,
                   "the first download saved")
        wait_until(lambda: self.completed() == ["turnos (1).pdf", "turnos.pdf"], 10,
                   "the first one's notification")
        ended = [text for text, _ in app.eval("main", "window.__e2eToasts") if text.startswith("Listo")]
        self.assertEqual(ended, ["Listo: turnos (1).pdf se guardó en Descargas",
                                 "Listo: turnos.pdf se guardó en Descargas"])

    def test_a_disguised_program_is_saved_under_a_plain_name_and_abrir_shows_its_folder(self):
        want = self.choose_with_context_menu()
        file_manager = FileManager(self.desktop)
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LINKS)
        app.wait_loaded("main", LINKS)
        self.focus_other_application(app)
        app.eval("main", "location.href = '/files/factura'; 1")
        saved = self.desktop.downloads / "factura_fdp.exe"
        wait_until(saved.exists, 15, "factura_fdp.exe saved")
        # The name is reserved at the start, so the folder holds the engine's
        # partial file too until the download ends.
        wait_until(lambda: self.completed() == ["factura_fdp.exe"], 10, "its notification")
        self.assertEqual(os.listdir(self.desktop.downloads), ["factura_fdp.exe"])
        wait_until(lambda: int(subprocess.run(["dunstctl", "count", "displayed"], env=self.desktop.env,
                                              check=True, capture_output=True, text=True,
                                              timeout=10).stdout.strip()) == 1,
                   5, "the notification on screen")
        want.write_text("Abrir", encoding="utf-8")
        subprocess.run(["dunstctl", "context"], env=self.desktop.env, check=True, timeout=10)
        wait_until(lambda: [u for u in file_manager.shown_items() if u.endswith("factura_fdp.exe")], 10,
                   "the file shown in its folder")
        stays(lambda: self.desktop.handed_urls() == [], 1.5, "nothing handed to the system to run")
