"""How the views draw: through accelerated compositing when the machine has
a GPU (a DRM render node), without it when compositing would run on a
software GL renderer, whose surfaces and threads cost a web process hundreds
of MiB and keep growing as windows open and close. The test machine's own
GPU, or its absence, decides what is expected."""

import glob

from harness.base import E2ETest
from harness.processes import descendants
from harness.service import ORIGIN
from harness.wait import wait_until

ASAN = True  # the asan layer runs the whole module (harness/layers.py)
CONVERSATION = ORIGIN + "/admin/conversations/12"


def thread_names(pid):
    names = set()
    for task in glob.glob(f"/proc/{pid}/task/*/comm"):
        try:
            with open(task, encoding="utf-8", errors="replace") as f:
                names.add(f.read().strip())
        except OSError:
            pass  # the thread ended
    return names


class TestRenderMode(E2ETest):
    def test_views_draw_through_the_gpu_only_when_there_is_one(self):
        gpu = bool(glob.glob("/dev/dri/renderD*"))
        self.start_service()
        app = self.start_app_on_service()
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", CONVERSATION)
        windows = app.windows()
        self.assertEqual(sorted(w["label"] for w in windows), ["conv-12", "main"])
        for window in windows:
            self.assertEqual(window["accelerated"], gpu, window["label"])
        if gpu:
            return
        web = wait_until(lambda: [pid for pid, name in descendants(app.process.pid)
                                  if name == "WebKitWebProces"], 10, "the web process")
        for pid in web:
            software_gl = {n for n in thread_names(pid) if n.startswith("llvmpipe")}
            self.assertEqual(software_gl, set(), f"web process {pid} renders through software GL")
