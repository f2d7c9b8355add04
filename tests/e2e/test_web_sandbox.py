"""Pages run in sandboxed web processes: each web process of the program
runs under bubblewrap in a mount namespace of its own, without the user's
profile, and the service's pages work there. The program itself stays in
the test's private network namespace; the web process gets an empty one of
its own (its loads go through the network process)."""

import os

from harness.base import E2ETest
from harness.processes import descendants
from harness.service import ORIGIN
from harness.wait import wait_until

APP_ID = "localhost.quillora.desktop"  # the dev build's (scripts/build)
CONVERSATION = ORIGIN + "/admin/conversations/12"


def namespace(pid, kind):
    return os.readlink(f"/proc/{pid}/ns/{kind}")


def parent_of(pid):
    with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


class TestWebSandbox(E2ETest):
    def test_every_web_process_runs_in_its_own_mount_namespace_and_the_pages_work(self):
        self.start_service()
        app = self.start_app_on_service()
        self.assertTrue(app.eval("main", "!!window.__quilloraDesktop"), "no page script in the sandbox")
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", CONVERSATION)

        ui = app.process.pid
        # The kernel cuts the process name to 15 characters.
        tree = wait_until(lambda: [p for p in descendants(ui) if p[1] == "WebKitWebProces"] and
                          dict(descendants(ui)), 10, "the web processes")
        web = [pid for pid, name in tree.items() if name == "WebKitWebProces"]
        network = [pid for pid, name in tree.items() if name == "WebKitNetworkPr"]
        self.assertTrue(network, tree)
        harness_network = namespace(os.getpid(), "net")
        self.assertEqual(namespace(ui, "net"), harness_network)
        for pid in network:
            self.assertEqual(namespace(pid, "net"), harness_network, "the network process left the test's network")

        lock = self.desktop.data / APP_ID / "instancia.lock"
        self.assertTrue(lock.exists())
        for pid in web:
            with self.subTest(web_process=pid):
                self.assertEqual(tree.get(parent_of(pid)), "bwrap", f"what runs web process {pid}")
                self.assertNotEqual(namespace(pid, "mnt"), namespace(ui, "mnt"))
                self.assertNotEqual(namespace(pid, "net"), harness_network)
                # Its own view of the file system holds nothing of the profile.
                seen = f"/proc/{pid}/root"
                self.assertFalse(os.path.exists(f"{seen}{lock}"), "the data folder is visible")
                self.assertFalse(os.path.exists(f"{seen}{self.desktop.config}"), "the config folder is visible")
                self.assertFalse(os.path.exists(f"{seen}{self.desktop.downloads}"), "Downloads is visible")
