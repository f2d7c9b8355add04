"""Conversation windows run in the main window's web process, yet each window
keeps its own kind, its own bridge and its own command checks, and a death of
the shared process brings every window that used it back."""

import json
import os
import signal

from harness import x11
from harness.base import E2ETest
from harness.control import ControlError
from harness.fixtures import OTHER_HOST_ORIGIN
from harness.processes import web_processes
from harness.service import ORIGIN
from harness.wait import Timeout, wait_until
from test_commands import FORGE, REFUSED, SILENCE_POLL

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

CONVERSATION = ORIGIN + "/admin/conversations/12"
LABELS = ("main", "conv-12")
MARK = "window.__e2eMark === 42"
# What the page script adds only in the main window.
MAIN_ONLY = """(() => ({
    kind: window.__qlrWin,
    tip: !!document.getElementById('qlr-tip'),
    popout: !!document.querySelector('[data-qlr-popout]'),
}))()"""


class TestSharedWebProcess(E2ETest):
    def reloaded(self, app, label):
        """True once the window shows a new document (without the mark)."""
        try:
            return app.eval(label, MARK) is False
        except ControlError:
            return False  # between the death and the new document

    def kill_until_a_window_reloads(self, app, labels):
        """Kills the program's web processes one at a time, as the
        out-of-memory killer would, until a window's document dies; returns
        the labels whose documents died with that one process."""
        for label in labels:
            app.eval(label, "window.__e2eMark = 42; 1")
        for pid in sorted(web_processes(app.process.pid)):
            os.kill(pid, signal.SIGKILL)
            try:
                first = wait_until(lambda: [l for l in labels if self.reloaded(app, l)], 4,
                                   "a window to reload")
            except Timeout:
                continue  # a spare process that held no page
            # The deaths are reported together; give the other windows their reload.
            try:
                wait_until(lambda: all(self.reloaded(app, l) for l in labels), 5,
                           "the other windows to reload")
            except Timeout:
                pass
            return [l for l in labels if self.reloaded(app, l)] or first
        self.fail("no web process held a window's page")

    def assert_commands_are_the_senders(self, app, labels):
        """Each window's commands are checked as that window's: only main may
        report the inbox's state, so a malformed report reaches its argument
        check from main and is refused as a whole from any other window."""
        for label in labels:
            with self.subTest(sender=label):
                reply = app.invoke_from_page(label, "set_inbox_state", {"state": "x"})
                self.assertFalse(reply["ok"])
                if label == "main":
                    self.assertIn("`state`", reply["error"])
                else:
                    self.assertEqual(reply["error"], REFUSED)

    def test_a_conversation_window_shares_the_web_process_and_keeps_its_kind_and_checks(self):
        self.start_service()
        app = self.start_app_on_service()
        self.start_fixture_servers()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", CONVERSATION)

        # One process held both pages: its death took both documents.
        self.assertEqual(self.kill_until_a_window_reloads(app, LABELS), list(LABELS))
        app.wait_loaded("main", ORIGIN + "/admin", timeout=15)
        app.wait_loaded("conv-12", CONVERSATION, timeout=15)
        self.assertEqual(app.url("conv-12"), CONVERSATION)

        # Each window is still of its own kind, with the scripts back.
        self.assertEqual(app.wait_eval("main", "window.__qlrWin"), "main")
        self.assertTrue(app.eval("main", SILENCE_POLL))  # the title is this test's
        self.assertEqual(app.eval("conv-12", MAIN_ONLY),
                         {"kind": "conversation", "tip": False, "popout": False})

        # A command from each window's page is that window's.
        self.assert_commands_are_the_senders(app, LABELS)
        self.assertEqual(app.invoke_from_page("conv-12", "set_unread", {"count": 5}),
                         {"ok": True, "value": None})
        app.wait_title("main", "Quillora · 5 por atender")

        # A foreign document in the conversation window gets no bridge, and
        # even a message signed with its document's secret (from the bridge's
        # world, through the test builds' forger) is refused, while the main
        # window's own document still commands.
        foreign = OTHER_HOST_ORIGIN + "/foreign.html"
        app.control.navigate("conv-12", foreign)
        app.wait_loaded("conv-12", foreign)
        self.assertFalse(app.eval("conv-12", "'__shellBridge' in window"))
        for name, args in (("set_unread", {"count": 7}), ("open_conversation", {"id": 7})):
            with self.subTest(foreign=name):
                app.eval("conv-12", FORGE % {"secret": "own", "name": name, "args": json.dumps(args)})
                self.assertEqual(app.wait_eval("conv-12", "window.__e2eForged", what="the answer"),
                                 {"ok": False, "error": REFUSED})
        self.assertEqual(app.labels(), ["conv-12", "main"])
        self.assertEqual(app.invoke_from_page("main", "set_unread", {"count": 6}),
                         {"ok": True, "value": None})
        app.wait_title("main", "Quillora · 6 por atender")

    def test_with_main_closed_a_new_conversation_shares_an_open_conversations_process(self):
        self.start_service()
        app = self.start_app_on_service()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", CONVERSATION)
        x11.close(app.xid("main"))
        wait_until(lambda: app.labels() == ["conv-12"], 10, "the main window to close")

        # The conversation window goes on working, and opens another.
        self.assertEqual(app.invoke_from_page("conv-12", "open_conversation", {"id": 7}),
                         {"ok": True, "value": None})
        app.wait_window("conv-7")
        app.wait_loaded("conv-7", ORIGIN + "/admin/conversations/7")
        labels = ("conv-12", "conv-7")
        self.assertEqual(self.kill_until_a_window_reloads(app, labels), list(labels))
        app.wait_loaded("conv-12", CONVERSATION, timeout=15)
        app.wait_loaded("conv-7", ORIGIN + "/admin/conversations/7", timeout=15)
        for label in labels:
            self.assertEqual(app.wait_eval(label, "window.__qlrWin"), "conversation")
        self.assert_commands_are_the_senders(app, labels)
