"""The application spine: start-up, the main window and its start page, the
single instance, remembered geometry and conversation windows."""

import subprocess
import time

from harness import x11
from harness.base import MAIN_SIZE, MAIN_TITLE, SCREEN, START_PAGE, E2ETest
from harness.layers import asan
from harness.paths import SLOWDOWN, program
from harness.service import ORIGIN
from harness.wait import stays, wait_until

CONVERSATION_SIZE = (560, 820)
# The test's network is up and the service is not: the start page says so.
OFFLINE_SCREEN = ("document.getElementById('title').textContent === 'No se puede conectar con el servicio'"
                  " && !document.getElementById('offline').hidden")


def cascade_offset(open_windows):
    """Where a new conversation window goes, from the main window's frame
    corner, with `open_windows` shell windows already open (scale 1)."""
    return (80 + 28 * open_windows, 40 + 28 * open_windows)


class TestFirstRun(E2ETest):
    def test_one_centred_main_window_opens_the_service_through_the_start_page(self):
        service = self.start_service()
        app = self.start_app()
        app.wait_loaded("main", ORIGIN + "/admin")

        self.assertEqual(app.url("main"), ORIGIN + "/admin")
        self.assertEqual(app.labels(), ["main"])
        main = app.xid("main")
        self.assertEqual(x11.client_list(), [main], "exactly one window is on the screen")
        self.assertEqual(x11.title(main), MAIN_TITLE, "the main title does not follow the page")

        inner = x11.inner_rect(main)
        self.assertEqual((inner.width, inner.height), MAIN_SIZE)
        self.assertEqual(x11.screen_size(), SCREEN)
        _left, _right, top, _bottom = x11.frame_extents(main)
        centre = (inner.x + inner.width / 2, inner.y + inner.height / 2)
        for axis, (got, want) in enumerate(zip(centre, (SCREEN[0] / 2, SCREEN[1] / 2))):
            self.assertLessEqual(abs(got - want), top + 2, f"not centred on axis {axis}: {centre}")

        # The start page probed the service, then replaced itself by /admin.
        paths = [r["path"] for r in service.requests()]
        probes = [i for i, p in enumerate(paths) if p.startswith("/favicon.svg?ping=")]
        self.assertTrue(probes, f"no probe from the start page in {paths}")
        self.assertIn("/admin", paths[probes[0]:])
        self.assertEqual(app.eval("main", "history.length"), 1, "the start page stayed in history")

    def test_start_page_waits_offline_and_opens_the_service_when_it_comes_up(self):
        app = self.start_app()
        self.assertEqual(app.url("main"), START_PAGE)
        self.wait_offline_screen(app)
        stays(lambda: app.url("main") == START_PAGE, 6, "the start page to stay while offline")
        self.assertTrue(app.eval("main", OFFLINE_SCREEN))

        self.start_service()
        up = time.monotonic()
        app.wait_url("main", lambda u: u == ORIGIN + "/admin", timeout=12,
                     what="the start page to open the service")
        self.assertLess(time.monotonic() - up, 12)

    def test_start_page_gets_no_poll_call(self):
        app = self.start_app()
        self.wait_offline_screen(app)
        # A poll call on the start page would reach this stand-in.
        app.eval("main", "window.__quilloraPoll = () => { window.__e2ePolls = (window.__e2ePolls || 0) + 1; }; 1")
        installed = time.monotonic()
        # The first poll cycle is 5 s after start, the next 20 s later.
        while time.monotonic() - installed < 27:
            self.assertEqual(app.url("main"), START_PAGE)
            time.sleep(1)
        self.assertFalse(app.eval("main", "window.__e2ePolls || 0"),
                         "the start page was polled")
        # Nor does the page script treat the start page as a service page.
        self.assertFalse(app.eval("main", "typeof window.__quilloraBanner === 'function'"))

    def wait_offline_screen(self, app):
        app.wait_eval("main", OFFLINE_SCREEN, timeout=15, what="the offline screen")

    def test_start_page_policy_is_enforced_with_a_fresh_style_nonce_per_response(self):
        app = self.start_app()
        self.wait_offline_screen(app)
        nonces = []
        for load in range(2):
            if load:
                app.eval("main", "location.reload(); 1")
                app.wait_eval("main", "document.readyState === 'complete' && !!document.querySelector('style')"
                              f" && document.querySelector('style').nonce !== {nonces[0]!r}",
                              what="the reloaded start page")
            nonce = app.eval("main", "document.querySelector('style').nonce")
            self.assertTrue(nonce and "__QUILLORA" not in nonce, f"style nonce {nonce!r}")
            nonces.append(nonce)
            # The nonced style element applies; an injected one without nonce does not.
            injected = app.eval("main", """(() => {
                const s = document.createElement('style');
                s.textContent = 'body { background: rgb(1, 2, 3) !important; }';
                document.head.appendChild(s);
                const i = document.createElement('script');
                i.textContent = 'window.__e2eInline = true;';
                document.head.appendChild(i);
                return [getComputedStyle(document.body).backgroundColor, !!window.__e2eInline];
            })()""")
            self.assertEqual(injected, ["rgb(251, 244, 236)", False])
        self.assertNotEqual(nonces[0], nonces[1])


@asan
class TestSingleInstance(E2ETest):
    def test_second_start_restores_and_focuses_the_minimized_main_window(self):
        self.start_service()
        app = self.start_app_on_service()
        main = app.xid("main")
        windows_before = x11.client_list_with(main)
        for args in ([], ["--nueva-ventana", ORIGIN + "/admin/conversations/12"]):
            with self.subTest(args=args):
                x11.minimize(main)
                status, seconds, output = app.second_start(args)
                self.assertEqual(status, 0, output)
                self.assertLess(seconds, 2.0 * SLOWDOWN)
                wait_until(lambda: not x11.is_hidden(main), 5, "the main window to be restored")
                wait_until(lambda: x11.active_window() == main, 5, "the main window to get focus")
                self.assertTrue(app.window("main")["focused"])
                self.assertEqual(x11.client_list(), windows_before)
                self.assertEqual(app.labels(), ["main"])
                self.assertEqual(app.url("main"), ORIGIN + "/admin")

    def test_second_start_with_only_conversation_windows_brings_main_back(self):
        self.start_service()
        app = self.start_app_on_service()
        self.assertEqual(app.command("main", "open_conversation", {"id": 12})["ok"], True)
        app.wait_window("conv-12")
        conversation = wait_until(lambda: app.xid("conv-12"), 10, "the conversation window")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        app.wait_title("conv-12", "María López")
        x11.close(app.xid("main"))
        wait_until(lambda: app.labels() == ["conv-12"], 10, "the main window to close")
        self.assertTrue(app.running(), "closing main with a conversation open ended the program")

        wait_until(lambda: x11.active_window() == conversation, 5, "the conversation window to get focus")

        # The inbox comes back: main is built again, in front; the
        # conversation window stays as it was. Arguments change nothing.
        status, seconds, output = app.second_start(["--otra"])
        self.assertEqual(status, 0, output)
        self.assertLess(seconds, 2.0 * SLOWDOWN)
        app.wait_window("main")
        main = wait_until(lambda: app.xid("main"), 10, "the main window's X id")
        wait_until(lambda: x11.active_window() == main, 10, "the main window in front")
        app.wait_loaded("main", ORIGIN + "/admin")
        self.assertEqual(app.labels(), ["conv-12", "main"])
        self.assertEqual((x11.title(conversation), app.url("conv-12")),
                         ("María López", ORIGIN + "/admin/conversations/12"))
        x11.close(main)
        wait_until(lambda: app.labels() == ["conv-12"], 10, "the main window to close again")

        # Closing the last window ends the program, successfully and in order:
        # every owner of the back end is destroyed, the shell last.
        x11.close(conversation)
        self.assertEqual(app.wait_exit(10), 0)
        teardown = [line.split("teardown: ", 1)[1] for line in app.process.output().splitlines()
                    if line.startswith("teardown: ")]
        for owner in ("window main", "window conv-12", "geometry", "test control", "shell"):
            self.assertIn(owner, teardown)
        # Each window's features drop their signal handlers before it goes.
        for label in ("main", "conv-12"):
            end = teardown.index(f"window {label}")
            self.assertEqual(teardown[end - 3:end], ["navigation reports", "zoom", "bridge"], label)
        self.assertEqual(teardown[-4:], ["test control", "downloads", "shell", "complete"])


@asan
class TestGeometry(E2ETest):
    def test_main_geometry_and_maximized_state_are_remembered_and_conversations_cascade_without_memory(self):
        self.start_service()
        app = self.start_app_on_service()
        main = app.xid("main")
        x11.move(main, 60, 30)
        x11.resize(main, 1200, 700)
        wait_until(lambda: x11.inner_rect(main).width == 1200, 5, "the resize")
        moved_corner = x11.outer_position(main)
        moved_size = (x11.inner_rect(main).width, x11.inner_rect(main).height)

        for open_before, conversation in enumerate((12, 7), start=1):
            self.assertTrue(app.command("main", "open_conversation", {"id": conversation})["ok"])
            label = f"conv-{conversation}"
            xid = wait_until(lambda: app.xid(label), 10, f"window {label}")
            expected = tuple(c + o for c, o in zip(moved_corner, cascade_offset(open_before)))
            wait_until(lambda: x11.outer_position(xid) == expected, 5,
                       f"{label} at {expected} (is {x11.outer_position(xid)})")
            rect = x11.inner_rect(xid)
            self.assertEqual((rect.width, rect.height), CONVERSATION_SIZE)
        # A conversation window moved by the user is not remembered.
        x11.move(app.xid("conv-12"), 700, 300)

        for label in ("conv-12", "conv-7", "main"):
            x11.close(app.xid(label))
        app.wait_exit(10)

        again = self.start_app_on_service()  # the start page may send no command
        main = again.xid("main")
        rect = x11.inner_rect(main)
        self.assertEqual((rect.width, rect.height), moved_size)
        self.assertEqual(x11.outer_position(main), moved_corner)
        self.assertTrue(again.command("main", "open_conversation", {"id": 12})["ok"])
        xid = wait_until(lambda: again.xid("conv-12"), 10, "window conv-12")
        expected = tuple(c + o for c, o in zip(moved_corner, cascade_offset(1)))
        wait_until(lambda: x11.outer_position(xid) == expected, 5,
                   f"conv-12 at {expected} (is {x11.outer_position(xid)})")
        rect = x11.inner_rect(xid)
        self.assertEqual((rect.width, rect.height), CONVERSATION_SIZE)

        # A maximized main window comes back maximized.
        x11.close(xid)
        x11.maximize(main)
        x11.close(main)
        again.wait_exit(10)
        third = self.start_app()
        wait_until(lambda: x11.is_maximized(third.xid("main")), 5, "main to open maximized")


@asan
class TestConversationWindows(E2ETest):
    def test_open_conversation_refocuses_without_reload_and_id_zero_shows_the_list(self):
        self.start_service()
        app = self.start_app_on_service()
        reply = app.command("main", "open_conversation", {"id": 12, "title": "  María  "})
        self.assertEqual(reply, {"ok": True, "result": None})
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        conversation = app.xid("conv-12")
        # The title follows the document title, trimmed, with no suffix.
        self.assertEqual(app.eval("conv-12", "document.title"), "María López")
        app.wait_title("conv-12", "María López")
        self.assertEqual(app.eval("conv-12", "window.__qlrWin"), "conversation")
        self.assertEqual(app.eval("main", "window.__qlrWin"), "main")

        # The user moves on inside the window; reopening neither reloads nor retitles it.
        app.control.navigate("conv-12", ORIGIN + "/admin/conversations/7")
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/7")
        app.wait_title("conv-12", "Jorge Pérez")
        app.eval("conv-12", "window.__e2eMark = 42; 1")
        x11.activate(app.xid("main"))
        self.assertEqual(app.command("main", "open_conversation", {"id": 12, "title": "Otro"}),
                         {"ok": True, "result": None})
        wait_until(lambda: x11.active_window() == conversation, 5, "conv-12 to come to the front")
        self.assertEqual(app.eval("conv-12", "window.__e2eMark"), 42)
        self.assertEqual(app.url("conv-12"), ORIGIN + "/admin/conversations/7")
        self.assertEqual(app.title("conv-12"), "Jorge Pérez")
        self.assertEqual(app.labels(), ["conv-12", "main"])

        for document_title, window_title in (("   ", "Conversación · Quillora"),
                                             ("  Ana Ruiz \n", "Ana Ruiz"),
                                             ("", "Conversación · Quillora")):
            with self.subTest(document_title=document_title):
                app.eval("conv-12", f"document.title = {document_title!r}; 1")
                app.wait_title("conv-12", window_title)

        self.assertEqual(app.command("conv-12", "open_conversation", {"id": 0}),
                         {"ok": True, "result": None})
        app.wait_url("main", lambda u: u == ORIGIN + "/admin/conversations", what="the list in main")
        wait_until(lambda: x11.active_window() == app.xid("main"), 5, "main to come to the front")
        self.assertEqual(app.labels(), ["conv-12", "main"])
        # Main's title stays the unread indicator's (the page's own poll may
        # have set a count by now), never the list page's document title.
        self.assertRegex(app.title("main"), r"^Quillora( · \d+ por atender)?$")


@asan
class TestZoom(E2ETest):
    def test_ctrl_shortcuts_and_ctrl_wheel_zoom_the_page(self):
        self.start_service()
        app = self.start_app_on_service()
        main = app.xid("main")
        original = MAIN_SIZE[0]
        self.assertEqual(app.eval("main", "window.innerWidth"), original)
        # Zooming in shows fewer CSS pixels across the same window; Ctrl+0 resets.
        cases = [
            ("ctrl+plus", lambda: x11.key(main, "ctrl+plus"), lambda w: w < original),
            ("ctrl+wheel up", lambda: x11.click(main, 400, 400, button=4, modifiers=("ctrl",)),
             lambda w: w < original),
            ("ctrl+minus", lambda: x11.key(main, "ctrl+minus"), lambda w: w > original),
            ("ctrl+wheel down", lambda: x11.click(main, 400, 400, button=5, modifiers=("ctrl",)),
             lambda w: w > original),
        ]
        for name, act, expected in cases:
            with self.subTest(action=name):
                act()
                wait_until(lambda: expected(app.eval("main", "window.innerWidth")), 5, f"the zoom of {name}")
                x11.key(main, "ctrl+0")
                wait_until(lambda: app.eval("main", "window.innerWidth") == original, 5, "the original zoom")


class TestProfile(E2ETest):
    def test_login_survives_a_restart(self):
        service = self.start_service(login=True)
        app = self.start_app()
        app.wait_loaded("main", ORIGIN + "/login")
        app.click("main", "#login")
        app.wait_loaded("main", ORIGIN + "/admin")
        self.assertEqual(app.url("main"), ORIGIN + "/admin")
        x11.close(app.xid("main"))
        app.wait_exit(10)

        service.clear_requests()
        again = self.start_app()
        again.wait_loaded("main", ORIGIN + "/admin")
        self.assertEqual(again.url("main"), ORIGIN + "/admin")
        admin = [r for r in service.requests() if r["path"] == "/admin"]
        self.assertTrue(admin and admin[0]["session"], "the session cookie did not come back")


class TestFatalStart(E2ETest):
    def test_start_without_a_display_fails_with_the_message(self):
        env = {k: v for k, v in self.desktop.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        before = x11.client_list()
        done = subprocess.run([str(program())], env=env, capture_output=True, timeout=30)
        stderr = done.stderr.decode(errors="replace")
        self.assertNotEqual(done.returncode, 0)
        lines = [line for line in stderr.splitlines() if line.startswith("no se pudo abrir Quillora: ")]
        self.assertTrue(lines, f"no fatal message in: {stderr!r}")
        self.assertTrue(lines[0][len("no se pudo abrir Quillora: "):].strip(), "the failure is not described")
        self.assertEqual(x11.client_list(), before)
