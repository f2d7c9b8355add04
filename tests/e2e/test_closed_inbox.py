"""The main window, which runs the inbox check, closed while conversation
windows stay open: each of them says so and its button brings the main
window back; a later start of the program builds it again in front, and the
inbox check goes on with it."""

from harness import x11
from harness.base import E2ETest
from harness.notifications import Notification
from harness.service import ORIGIN
from harness.wait import stays, wait_until
from test_commands import unread_title

CLOSED = "El buzón está cerrado: no recibirás avisos nuevos"
REOPEN = "Abrir el buzón"


class ClosedInboxTest(E2ETest):
    def with_conversations_and_main_closed(self, ids):
        service = self.start_service()
        app = self.start_app_on_service()
        for conversation in ids:
            self.assertTrue(app.command("main", "open_conversation", {"id": conversation})["ok"])
            app.wait_loaded(f"conv-{conversation}", f"{ORIGIN}/admin/conversations/{conversation}")
        self.assertNotIn("strip", app.window(f"conv-{ids[0]}"), "a strip while main is open")
        x11.close(app.xid("main"))
        wait_until(lambda: app.window("main") is None, 10, "the main window to close")
        return service, app

    def assert_main_back_in_front(self, app):
        app.wait_window("main")
        main = wait_until(lambda: app.xid("main"), 10, "the main window's X id")
        wait_until(lambda: x11.active_window() == main, 10, "the main window to be in front")
        app.wait_loaded("main", ORIGIN + "/admin")


class TestClosedInbox(ClosedInboxTest):
    def test_every_conversation_window_tells_it_and_its_button_brings_main_back(self):
        _service, app = self.with_conversations_and_main_closed([12, 13])
        for label in ("conv-12", "conv-13"):
            strip = wait_until(lambda: app.window(label).get("strip"), 5, f"the strip in {label}")
            self.assertEqual((strip["text"], strip["label"]), (CLOSED, REOPEN))
        # A conversation opened now is told too.
        self.assertTrue(app.command("conv-12", "open_conversation", {"id": 7})["ok"])
        app.wait_window("conv-7")
        self.assertEqual(wait_until(lambda: app.window("conv-7").get("strip"), 5,
                                    "the strip in conv-7")["text"], CLOSED)

        conversation = app.xid("conv-13")
        x11.activate(conversation)
        x11.click(conversation, *app.window("conv-13")["strip"]["button"])
        self.assert_main_back_in_front(app)
        for label in ("conv-7", "conv-12", "conv-13"):
            wait_until(lambda: "strip" not in app.window(label), 5, f"the strip in {label} to go")
        self.assertEqual(app.labels(), ["conv-12", "conv-13", "conv-7", "main"])

    def test_a_later_start_builds_main_in_front_and_the_next_reply_is_announced(self):
        service, app = self.with_conversations_and_main_closed([12])
        status, _elapsed, _output = app.second_start()
        self.assertEqual(status, 0)
        self.assert_main_back_in_front(app)
        self.assertEqual(app.labels(), ["conv-12", "main"])
        # Its first poll takes note of the inbox (conversation 12 is read by
        # now); the next new reply is told.
        app.wait_title("main", unread_title(2), timeout=30)
        self.focus_other_application(app)
        service.message(31, "¿Hay novedades?")
        shown = wait_until(self.desktop.notifications.all, 30, "the notification of the new reply")
        self.assertEqual(shown, [Notification(shown[0].app_name, "Nuevo mensaje de Lucía Fernández",
                                              "¿Hay novedades?")])
        # A further start only brings the same window forward.
        main = app.xid("main")
        self.assertEqual(app.second_start()[0], 0)
        wait_until(lambda: x11.active_window() == main, 10, "the same main window in front")
        stays(lambda: app.labels() == ["conv-12", "main"] and app.xid("main") == main, 1,
              "no second main window")
