"""Spell checking of text fields in Spanish: on with the system's Spanish
dictionary, in the variant of the user's language, and off without one.
The dictionary is loaded at the first key pressed in a window, not before."""

from pathlib import Path

from harness import x11
from harness.base import E2ETest
from harness.wait import wait_until

DICTIONARIES = Path("/usr/share/hunspell")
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
