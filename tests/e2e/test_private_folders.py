"""The program's data, cache and configuration folders (session cookies,
cached inbox pages, the window's geometry) are the user's alone after every
start: created with mode 0700, and tightened when an earlier run or another
program left them open to others. One owned by another user stops the start
with a message and a dialog."""

import os
import stat

from harness.base import E2ETest
from harness.start_failure import failed_start

APP_ID = "localhost.quillora.desktop"  # the dev build's (scripts/build)


class TestPrivateFolders(E2ETest):
    def folders(self):
        # The last: where the program's processes keep their libraries' caches.
        return [base / APP_ID for base in (self.desktop.data, self.desktop.cache, self.desktop.config)] + [
            self.desktop.cache / APP_ID / "procesos"]

    def assert_private(self):
        for folder in self.folders():
            with self.subTest(folder=str(folder)):
                self.assertEqual(stat.S_IMODE(folder.stat().st_mode), 0o700)

    def test_new_folders_are_the_users_alone(self):
        self.start_service()
        self.start_app_on_service()
        self.assert_private()

    def test_existing_open_folders_are_tightened_and_keep_their_files(self):
        kept = []
        for folder in self.folders():
            folder.mkdir(parents=True)
            (folder / "earlier.txt").write_text("an earlier file", encoding="utf-8")
            folder.chmod(0o755)
            kept.append(folder / "earlier.txt")
        self.start_service()
        self.start_app_on_service()
        self.assert_private()
        for file in kept:
            self.assertEqual(file.read_text(encoding="utf-8"), "an earlier file")

    def test_a_folder_of_another_user_stops_the_start_with_a_message(self):
        cache = self.desktop.cache / APP_ID
        cache.mkdir(parents=True, mode=0o755)
        os.chown(cache, 65534, 65534)
        status, stderr, dialog = failed_start(self.desktop.env)
        self.assertNotEqual(status, 0)
        reason = f"no se pudo proteger la carpeta {cache}: pertenece a otro usuario"
        self.assertIn("no se pudo abrir Quillora: " + reason, stderr.splitlines())
        self.assertIn(reason, dialog)
        self.assertEqual(stat.S_IMODE(cache.stat().st_mode), 0o755)
