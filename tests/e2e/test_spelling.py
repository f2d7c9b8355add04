"""Spell checking of text fields in Spanish: on with the system's Spanish
dictionary, in the variant of the user's language, and off without one.
The dictionary is loaded at the first key pressed in a window, not before."""

import subprocess
from pathlib import Path

from harness import x11
from harness.base import E2ETest
from harness.service import ORIGIN
from harness.wait import wait_until

DICTIONARIES = Path("/usr/share/hunspell")
CONVERSATION = ORIGIN + "/admin/conversations/12"
FIELD = "document.querySelector('input[name=text]')"


def red_pixels(display_env, xid, rect):
    """How many pixels of the window's area `rect` (x, y, w, h) are red, the
    colour WebKit underlines a misspelled word with."""
    x, y, w, h = (round(v) for v in rect)
    raw = subprocess.run(["import", "-window", hex(xid), "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                         env=display_env, capture_output=True, check=True).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3) if raw[i] > 150 and raw[i + 1] < 110 and raw[i + 2] < 110)


# Runs the program in a mount namespace of its own where the system's
# dictionary folder is empty, as on a machine without any dictionary.
WITHOUT_DICTIONARIES = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                        f'mount -t tmpfs none {DICTIONARIES} && exec "$@"', "sh"]


class TestSpelling(E2ETest):
    def test_spanish_spell_checking_is_on_only_with_a_spanish_dictionary(self):
        self.assertTrue((DICTIONARIES / "es_ES.dic").exists(),
                        "the Spanish dictionary (hunspell-es) is not installed: run scripts/install-deps")
        cases = [
            ("dictionary installed", {}, (), (True, ["es_ES"])),
            ("dictionary installed, Mexican Spanish user", {"LANGUAGE": "es_MX"}, (), (True, ["es_MX"])),
            ("no dictionary", {}, WITHOUT_DICTIONARIES, (False, [])),
        ]
        for name, extra_env, wrapper, expected in cases:
            with self.subTest(name):
                app = self.start_app(extra_env=extra_env, wrapper=wrapper)
                self.assertEqual(app.control.spelling(), (False, []), "loaded before any key")
                x11.key(wait_until(lambda: app.xid("main"), 10, "the main window"), "shift")
                wait_until(lambda: app.control.spelling() == expected, 10, f"spelling {expected}")
                app.stop()

    def test_a_word_typed_first_is_checked_with_the_dictionary_loaded_at_its_first_key(self):
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", CONVERSATION)
        app.wait_loaded("main", CONVERSATION)
        xid = wait_until(lambda: app.xid("main"), 10, "the main window")
        rect = app.eval("main", f"(r => [r.x, r.y, r.width, r.height])({FIELD}.getBoundingClientRect())")
        app.eval("main", f"{FIELD}.focus(); 1")
        self.assertEqual(app.control.spelling(), (False, []))
        self.assertEqual(red_pixels(self.desktop.env, xid, rect), 0)
        x11.type_text(xid, "una prueva ")
        wait_until(lambda: red_pixels(self.desktop.env, xid, rect) > 0, 10, "the misspelled word underlined")
        self.assertEqual(app.control.spelling(), (True, ["es_ES"]))
