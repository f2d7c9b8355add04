"""The browser keys of a shell window: reload, back and forward, the find bar
and printing, pressed on the real window; keys the page handles stay its own.
Ctrl+W closes a conversation window, and its zoom is kept for the next one."""

from harness import x11
from harness.base import MAIN_SIZE, E2ETest
from harness.service import ORIGIN
from harness.wait import stays, wait_until

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

ADMIN = ORIGIN + "/admin"
LIST = ORIGIN + "/admin/conversations"
# Marks the document shown now: a reload replaces it by one without the mark.
MARK = "window.__e2eMark = true; 1"
RELOADED = "document.readyState === 'complete' && !window.__e2eMark && location.href"


class WindowKeysTest(E2ETest):
    def open(self):
        self.service = self.start_service()
        app = self.start_app_on_service()
        return app, app.xid("main")

    def admin_requests(self):
        return [r for r in self.service.requests() if r["path"] == "/admin" and r["method"] == "GET"]


class TestReloadAndHistory(WindowKeysTest):
    def test_reload_keys_load_the_page_again_and_with_shift_past_the_cache(self):
        app, main = self.open()
        cases = [("F5", False), ("ctrl+r", False), ("shift+F5", True), ("ctrl+shift+r", True),
                 ("ctrl+F5", True)]
        for keys, past_cache in cases:
            with self.subTest(keys=keys):
                app.eval("main", MARK)
                self.service.clear_requests()
                x11.key(main, keys)
                self.assertEqual(app.wait_eval("main", RELOADED, what=f"{keys} to reload"), ADMIN)
                requests = self.admin_requests()
                self.assertEqual(len(requests), 1, requests)
                self.assertEqual(requests[0]["headers"].get("pragma") == "no-cache", past_cache,
                                 requests[0]["headers"])

    def test_alt_left_goes_back_after_following_a_link_and_alt_right_forward(self):
        app, main = self.open()
        app.click("main", "main a[href='/admin/conversations']")
        app.wait_url("main", lambda u: u == LIST, what="the link to open the list")
        app.wait_loaded("main", LIST)
        for keys, address in (("alt+Left", ADMIN), ("alt+Right", LIST)):
            with self.subTest(keys=keys):
                x11.key(main, keys)
                app.wait_eval("main", f"document.readyState === 'complete' && location.href === {address!r}",
                              what=f"{keys} to show {address}")
        # Nothing further back than the first page: the key changes nothing.
        x11.key(main, "alt+Left")
        app.wait_eval("main", f"location.href === {ADMIN!r}")
        x11.key(main, "alt+Left")
        self.assertEqual(app.eval("main", "location.href"), ADMIN)
        self.assertEqual(app.eval("main", "history.length"), 2)

    def test_a_conversation_window_has_the_keys_too(self):
        app, _main = self.open()
        self.assertEqual(app.command("main", "open_conversation", {"id": 12})["ok"], True)
        page = ORIGIN + "/admin/conversations/12"
        app.wait_window("conv-12")
        app.wait_loaded("conv-12", page)
        conversation = wait_until(lambda: app.xid("conv-12"), 10, "the conversation window")
        app.eval("conv-12", MARK)
        self.service.clear_requests()
        x11.key(conversation, "F5")
        self.assertEqual(app.wait_eval("conv-12", RELOADED, what="F5 to reload the conversation"), page)
        self.assertEqual([r["path"] for r in self.service.requests() if r["path"] == "/admin/conversations/12"],
                         ["/admin/conversations/12"])
        x11.key(conversation, "ctrl+f")
        wait_until(lambda: app.control.find_bar("conv-12")["open"], 5, "the conversation's find bar")
        self.assertFalse(app.control.find_bar("main")["open"])

    def test_keys_the_page_handles_stay_with_the_page(self):
        app, main = self.open()
        app.eval("main", """(() => {
            window.__e2eKeys = [];
            document.addEventListener('keydown', e => {
                if (e.key === 'F5' || (e.ctrlKey && e.key === 'f')) {
                    e.preventDefault();
                    window.__e2eKeys.push(e.key);
                }
            });
            const field = document.createElement('input');
            field.id = 'e2e-field';
            document.querySelector('main').appendChild(field);
            return true;
        })()""")
        app.eval("main", MARK)
        self.service.clear_requests()
        x11.key(main, "F5")
        x11.key(main, "ctrl+f")
        app.wait_eval("main", "window.__e2eKeys.length === 2", what="the page to get both keys")
        self.assertEqual(app.eval("main", "window.__e2eKeys"), ["F5", "f"])
        self.assertTrue(app.eval("main", "window.__e2eMark"), "the page was reloaded")
        self.assertEqual(self.admin_requests(), [])
        self.assertFalse(app.control.find_bar("main")["open"])

        # A text field with focus gets the letters typed into it; none of
        # them acts as a window key.
        app.click("main", "#e2e-field")
        app.wait_eval("main", "document.activeElement.id === 'e2e-field'")
        x11.type_text(main, "fresa")
        app.wait_eval("main", "document.getElementById('e2e-field').value === 'fresa'",
                      what="the field to hold what was typed")
        self.assertTrue(app.eval("main", "window.__e2eMark"))
        self.assertFalse(app.control.find_bar("main")["open"])


class TestFindBar(WindowKeysTest):
    def test_ctrl_f_counts_the_matches_enter_moves_through_them_and_escape_closes(self):
        app, main = self.open()
        app.eval("main", "document.querySelector('main').insertAdjacentHTML('beforeend',"
                 " '<p id=\"e2e-first\">Una zanahoria.</p><p id=\"e2e-second\">Otra ZANAHORIA más.</p>'); 1")
        # The caret in the second paragraph: the count still starts at the top.
        app.eval("main", "getSelection().collapse(document.getElementById('e2e-second').firstChild, 1); 1")
        x11.key(main, "ctrl+f")
        wait_until(lambda: app.control.find_bar("main")["open"], 5, "the find bar to open")
        x11.type_text(main, "zanahoria")
        self.wait_status(app, "1 de 2")
        self.assertEqual(self.selected(app), ["zanahoria", "e2e-first"])
        for keys, status, paragraph in (("Return", "2 de 2", "e2e-second"), ("Return", "1 de 2", "e2e-first"),
                                        ("shift+Return", "2 de 2", "e2e-second"),
                                        ("shift+Return", "1 de 2", "e2e-first")):
            with self.subTest(keys=keys, status=status):
                x11.key(main, keys)
                self.wait_status(app, status)
                self.assertEqual(self.selected(app)[1], paragraph)

        x11.key(main, "Escape")
        wait_until(lambda: not app.control.find_bar("main")["open"], 5, "Escape to close the find bar")
        self.assertEqual(app.control.find_bar("main")["status"], "")

        # Opened again, the old text is selected: typing replaces it.
        x11.key(main, "ctrl+f")
        wait_until(lambda: app.control.find_bar("main")["open"], 5, "the find bar to open again")
        x11.type_text(main, "pepino")
        self.wait_status(app, "Sin resultados")
        self.assertEqual(app.control.find_bar("main")["text"], "pepino")

        # Escape closes the bar from the page too, once the page has the keyboard.
        app.click("main", "main p")
        x11.key(main, "Escape")
        wait_until(lambda: not app.control.find_bar("main")["open"], 5, "Escape in the page to close the bar")

    @staticmethod
    def selected(app):
        """The page's selected text, in lower case, and its paragraph's id."""
        return app.eval("main", "[String(getSelection()).toLowerCase(),"
                        " getSelection().anchorNode && getSelection().anchorNode.parentNode.id]")

    def wait_status(self, app, status):
        wait_until(lambda: app.control.find_bar("main")["status"] == status, 5,
                   f"the find bar to show {status!r} (shows {app.control.find_bar('main')['status']!r})")


class TestPrint(WindowKeysTest):
    def test_ctrl_p_opens_the_print_dialog_of_the_window(self):
        app, main = self.open()
        before = set(x11.client_list())
        x11.key(main, "ctrl+p")
        dialog = wait_until(lambda: next(iter(set(x11.client_list()) - before), None), 10,
                            "the print dialog to open")
        self.assertEqual(x11.transient_for(dialog), main)
        x11.key(dialog, "Escape")
        wait_until(lambda: dialog not in x11.client_list(), 10, "the print dialog to close")
        self.assertTrue(app.running())
        self.assertEqual(app.labels(), ["main"])


class TestConversationWindows(WindowKeysTest):
    def open_conversation(self, app, conversation):
        self.assertTrue(app.command("main", "open_conversation", {"id": conversation})["ok"])
        label = f"conv-{conversation}"
        app.wait_loaded(label, f"{LIST}/{conversation}")
        return label, wait_until(lambda: app.xid(label), 10, f"the X id of {label}")

    def test_ctrl_w_closes_a_conversation_window_and_not_main(self):
        app, main = self.open()
        label, conversation = self.open_conversation(app, 12)
        x11.activate(conversation)
        x11.key(conversation, "ctrl+w")
        wait_until(lambda: app.window(label) is None, 5, "Ctrl+W to close the conversation window")
        self.assertEqual(app.labels(), ["main"])
        x11.activate(main)
        x11.key(main, "ctrl+w")
        stays(lambda: app.labels() == ["main"] and app.running(), 2, "main to stay open")

    def test_zoom_set_in_one_conversation_window_applies_to_the_next_and_after_a_restart(self):
        app, main = self.open()
        label, conversation = self.open_conversation(app, 12)
        width = app.eval(label, "window.innerWidth")
        x11.activate(conversation)
        x11.key(conversation, "ctrl+plus")
        zoomed = wait_until(lambda: (lambda w: w if w < width else None)(app.eval(label, "window.innerWidth")),
                            5, "the conversation to zoom in")
        x11.key(conversation, "ctrl+w")
        wait_until(lambda: app.window(label) is None, 5, "the conversation window to close")

        label, conversation = self.open_conversation(app, 13)
        wait_until(lambda: app.eval(label, "window.innerWidth") == zoomed, 5, "the next window's zoom")
        self.assertEqual(app.eval("main", "window.innerWidth"), MAIN_SIZE[0], "main keeps its own zoom")

        x11.key(conversation, "ctrl+w")
        wait_until(lambda: app.window(label) is None, 5, "the conversation window to close")
        x11.close(main)
        self.assertEqual(app.wait_exit(15), 0)
        app = self.start_app_on_service()
        label, _conversation = self.open_conversation(app, 14)
        wait_until(lambda: app.eval(label, "window.innerWidth") == zoomed, 5, "the zoom after a restart")
