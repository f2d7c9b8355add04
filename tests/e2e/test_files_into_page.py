"""Files reach the page's own handlers as in a browser: an image pasted
with Ctrl+V arrives in the paste event's clipboardData.files, a file
dropped from another program in the drop event's dataTransfer.files, in
the main window and in a conversation window; a file dropped where the
page takes none loads nothing; only regular files within the size limit go
to the page, and the window tells of those it left out."""

import os
import subprocess

from harness import x11
from harness.drag_source import DragSource
from harness.service import ORIGIN
from harness.wait import stays, wait_until
from test_commands import LINKS, CommandTest

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

# A reply box over the whole page that takes pasted and dropped files, as
# the service's own does, and records what it received.
REPLY_BOX = """(() => {
    window.__e2eFiles = [];
    const record = (kind, files) => Promise.all([...files].map(
        f => f.arrayBuffer().then(b => [f.name, f.type, b.byteLength])))
        .then(list => window.__e2eFiles.push([kind, list]));
    const box = document.createElement('textarea');
    box.id = 'e2e-reply';
    box.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;z-index:2147483600';
    document.body.appendChild(box);
    box.addEventListener('paste', e => { record('paste', e.clipboardData.files); e.preventDefault(); });
    box.addEventListener('dragover', e => e.preventDefault());
    box.addEventListener('drop', e => { e.preventDefault(); record('drop', e.dataTransfer.files); });
    box.focus();
    return true;
})()"""
RECEIVED = "window.__e2eFiles && window.__e2eFiles.length && window.__e2eFiles"


class TestFilesIntoThePage(CommandTest):
    def png(self):
        path = self.desktop.root / "captura.png"
        subprocess.run(["convert", "-size", "8x8", "xc:#FB5D52", str(path)], check=True, timeout=30)
        return path

    def windows_on_pages(self):
        app = self.start_on_links()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", ORIGIN + "/admin/conversations/12")
        return app

    def test_a_pasted_image_reaches_the_pages_paste_handler(self):
        app = self.windows_on_pages()
        image = self.png()
        # xclip keeps serving the clipboard in the background until another owner takes it.
        self.desktop.spawn("xclip", ["xclip", "-selection", "clipboard", "-t", "image/png", "-i", str(image)])
        for label in ("main", "conv-12"):
            with self.subTest(window=label):
                self.assertTrue(app.eval(label, REPLY_BOX))
                x11.key(app.xid(label), "ctrl+v")
                received = app.wait_eval(label, RECEIVED, what=f"the paste in {label}")
                self.assertEqual(len(received), 1)
                kind, files = received[0]
                self.assertEqual(kind, "paste")
                self.assertEqual(len(files), 1, files)
                self.assertEqual(files[0][1], "image/png")
                self.assertGreater(files[0][2], 0)

    def drop_file(self, app, label):
        document = self.desktop.root / "cv.pdf"
        document.write_bytes(b"%PDF-1.4 curriculum")
        rect = x11.inner_rect(app.xid(label))
        DragSource(self.desktop, document).drag_to(app.xid(label), rect.width // 2, rect.height // 2)
        return document

    def test_a_dropped_file_reaches_the_pages_drop_handler(self):
        app = self.windows_on_pages()
        for label in ("conv-12", "main"):
            with self.subTest(window=label):
                self.assertTrue(app.eval(label, REPLY_BOX))
                document = self.drop_file(app, label)
                received = app.wait_eval(label, RECEIVED, what=f"the drop in {label}")
                self.assertEqual(received, [["drop", [["cv.pdf", "application/pdf", len(document.read_bytes())]]]])

    def test_a_file_dropped_on_a_page_that_takes_none_loads_nothing(self):
        app = self.windows_on_pages()
        for label, page in (("main", LINKS), ("conv-12", ORIGIN + "/admin/conversations/12")):
            with self.subTest(window=label):
                self.drop_file(app, label)
                stays(lambda: app.url(label) == page, 2, "the page to stay")
        self.assertEqual(self.desktop.handed_urls(), [])
        self.assertEqual(app.labels(), ["conv-12", "main"])

    def test_what_is_no_file_or_too_large_never_reaches_the_page_and_is_told(self):
        app = self.windows_on_pages()
        root = self.desktop.root
        (root / "fotos").mkdir()
        os.mkfifo(root / "tubo")
        (root / "enlace").symlink_to(root / "fotos")
        # Sparse: the size is refused from what the file system says, unread.
        with open(root / "enorme.bin", "wb") as big:
            big.truncate(32 * 1024 * 1024 + 1)
        cases = [("fotos", "no es un archivo"), ("tubo", "no es un archivo"),
                 ("enlace", "no es un archivo"), ("enorme.bin", "los archivos pasan de 32 MB")]
        self.assertTrue(app.eval("main", REPLY_BOX))
        rect = x11.inner_rect(app.xid("main"))
        for name, why in cases:
            with self.subTest(file=name):
                source = DragSource(self.desktop, root / name)
                source.drag_to(app.xid("main"), rect.width // 2, rect.height // 2)
                notice = f"No se añadió «{name}»: {why}"
                wait_until(lambda: (app.window("main") or {}).get("notice_bar") == notice, 10,
                           f"the notice {notice!r}")
                source.close()
                self.assertEqual(app.eval("main", "window.__e2eFiles"), [])
        # A file beside them still goes through.
        document = self.drop_file(app, "main")
        self.assertEqual(app.wait_eval("main", RECEIVED, what="the drop of a file"),
                         [["drop", [["cv.pdf", "application/pdf", len(document.read_bytes())]]]])
