"""Quillora's own parts used without a mouse and heard through a screen
reader: the row buttons, the banner and the start page by keyboard alone,
and the native parts' names and roles read from the accessibility bus."""

import os
import signal

from harness import accessibility, x11
from harness.base import START_PAGE, E2ETest
from harness.fixtures import OTHER_HOST_ORIGIN
from harness.processes import web_processes
from harness.service import ORIGIN
from harness.wait import wait_until

LIST = ORIGIN + "/admin/conversations"
FOCUSED_ROW_BUTTON = "document.activeElement.getAttribute('data-qlr-row-pop')"
BANNER_SHOWN = "!!document.getElementById('qlr-banner')"
CRASH_NOTICE = "La página dejó de funcionar varias veces seguidas. Quillora no volverá a cargarla sola."


class TestKeyboard(E2ETest):
    def tab_to(self, app, label, script, limit=40):
        """Presses Tab until `script` is true in the window; fails after `limit` presses."""
        xid = app.xid(label)
        for _ in range(limit):
            if app.eval(label, script):
                return
            x11.key(xid, "Tab")
        self.fail(f"Tab never reached `{script}`")

    def test_a_row_button_opens_its_conversation_in_its_own_window(self):
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", LIST)
        app.wait_loaded("main", LIST)
        app.wait_eval("main", "!!document.querySelector('[data-qlr-row-pop]')", what="the row buttons")
        self.tab_to(app, "main", FOCUSED_ROW_BUTTON + " === '7'")
        self.assertEqual(app.eval("main", "document.activeElement.getAttribute('aria-label')"),
                         "Abrir en ventana aparte: Jorge Pérez")
        x11.key(app.xid("main"), "Return")
        app.wait_window("conv-7")
        app.wait_loaded("conv-7", ORIGIN + "/admin/conversations/7")
        self.assertEqual(app.url("main"), LIST, "the row's own click did not run")

    def test_the_banner_is_reached_first_and_closed_with_escape(self):
        self.start_service()
        app = self.start_app_on_service()
        main = app.xid("main")
        x11.activate(main)
        wait_until(lambda: app.window("main")["focused"], 5, "the main window's focus")
        reply = app.invoke_from_page("main", "notify_message",
                                     {"id": 7, "name": "Jorge Pérez", "text": "Te envío mi CV"})
        self.assertTrue(reply["ok"], reply)
        app.wait_eval("main", BANNER_SHOWN, what="the banner")
        self.assertEqual(app.eval("main", "document.getElementById('qlr-live').textContent"),
                         "Nuevo mensaje de Jorge Pérez. Te envío mi CV")
        x11.key(main, "Tab")
        self.assertEqual(app.wait_eval("main", "document.activeElement.textContent"), "Abrir conversación")
        x11.key(main, "Escape")
        app.wait_eval("main", "!" + BANNER_SHOWN, what="the banner to close")
        self.assertNotIn("conv-7", app.labels())

    def test_the_start_pages_button_keeps_the_focus_through_automatic_attempts(self):
        app = self.start_app()
        app.wait_eval("main", "!document.getElementById('offline').hidden", timeout=15, what="the unreachable state")
        self.assertEqual(app.url("main"), START_PAGE)
        # Counts the attempts: each one asks the service.
        app.eval("main", "window.__attempts = 0; const f = window.fetch;"
                         " window.fetch = (...a) => (window.__attempts++, f(...a)); true")
        self.tab_to(app, "main", "document.activeElement.id === 'retry'")
        app.wait_eval("main", "window.__attempts >= 2", timeout=15, what="two automatic attempts")
        self.assertEqual(app.eval("main", "document.activeElement.id"), "retry")
        # Still the keyboard's: Enter tries again at once.
        before = app.eval("main", "window.__attempts")
        x11.key(app.xid("main"), "Return")
        app.wait_eval("main", f"window.__attempts > {before}", timeout=3, what="the attempt asked for")
        self.assertEqual(app.eval("main", "document.activeElement.id"), "retry")


class TestScreenReader(E2ETest):
    def read(self, role, name, focused=None, timeout=20):
        """Waits until an object of that role and name shows; returns it."""
        def found():
            matches = accessibility.named(accessibility.widgets(self.desktop), role, name)
            return next((m for m in matches if focused is None or m["focused"] == focused), None)
        return wait_until(found, timeout, f"a {role} named {name!r} on the accessibility bus")

    def kill_web_process(self, app):
        victims = wait_until(lambda: web_processes(app.process.pid), 10, "a web process of the program")
        for pid in victims:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not (web_processes(app.process.pid) & victims), 5, "the web process to end")

    def test_the_native_parts_have_names_and_roles_and_the_notices_take_the_focus(self):
        self.start_service()
        self.start_fixture_servers()
        # The bridge to the accessibility bus, which the other tests leave off.
        app = self.start_app(env={"NO_AT_BRIDGE": "0"})
        app.wait_loaded("main", ORIGIN + "/admin", timeout=20)
        main = app.xid("main")
        # The bus and its registry start with the first program that asks.
        self.read("frame", "Quillora", timeout=60)

        # First, while no key has been pressed: a key counts as the user
        # asking for the download.
        with self.subTest(part="blocked download notice"):
            app.control.navigate("main", OTHER_HOST_ORIGIN + "/downloads.html?silent=anchor")
            text = "Descarga bloqueada porque no la pediste tú: «sigiloso.txt»"
            wait_until(lambda: app.window("main").get("notice_bar") == text, 20, "the notice")
            self.read("alert", text)
            self.read("push button", "Cerrar el aviso", focused=True)

        with self.subTest(part="find bar"):
            app.control.navigate("main", ORIGIN + "/admin")
            app.wait_loaded("main", ORIGIN + "/admin")
            x11.key(main, "ctrl+f")
            x11.type_text(main, "Panel")
            wait_until(lambda: app.control.find_bar("main")["status"].endswith(("de 1", "de 2", "de 3")), 10,
                       "the matches counted")
            status = app.control.find_bar("main")["status"]
            self.read("text", "Buscar en la página", focused=True)
            for name in ("Anterior", "Siguiente", "Cerrar la búsqueda"):
                self.read("push button", name)
            self.read("status bar", status)
            x11.key(main, "Escape")

        with self.subTest(part="closed inbox strip"):
            self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
            app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12", timeout=20)
            x11.close(main)
            wait_until(lambda: app.window("main") is None, 10, "the main window to close")
            self.read("alert", "El buzón está cerrado: no recibirás avisos nuevos")
            self.read("push button", "Abrir el buzón")
            # The list asked for from a conversation window builds main again.
            app.command("conv-12", "open_conversation", {"id": 0})
            app.wait_window("main")
            app.wait_loaded("main", ORIGIN + "/admin", timeout=30)
            main = wait_until(lambda: app.xid("main"), 10, "the main window's X id")

        with self.subTest(part="crash notice"):
            app.control.navigate("main", ORIGIN + "/admin")
            app.wait_loaded("main", ORIGIN + "/admin")
            for _ in range(3):
                self.kill_web_process(app)
                app.wait_loaded("main", ORIGIN + "/admin", timeout=10)
            self.kill_web_process(app)
            wait_until(lambda: (app.window("main") or {}).get("notice"), 5, "the crash notice")
            self.read("alert", CRASH_NOTICE)
            self.read("push button", "Volver a cargar", focused=True)
