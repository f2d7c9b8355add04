"""Pages run in sandboxed web processes: each web process of the program
runs under bubblewrap in a mount namespace of its own, without the user's
profile, and the service's pages work there. The program itself stays in
the test's private network namespace; the web process gets an empty one of
its own (its loads go through the network process). Of the user's cache
folder a web process sees only the program's cache folder for its processes,
and no variable in the program's environment switches the sandbox off. A
certificate that does not verify fails the load, and a framed site gets no
cookies."""

import os

from harness.base import E2ETest
from harness.fixtures import OTHER_PORT_ORIGIN, OTHER_SCHEME_ORIGIN
from harness.processes import descendants
from harness.service import ORIGIN
from harness.wait import wait_until

APP_ID = "localhost.quillora.desktop"  # the dev build's (scripts/build)
CONVERSATION = ORIGIN + "/admin/conversations/12"
SANDBOX_OFF = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"
# The test certificate is trusted for the service's host only: the same
# fixture server reached by its address has a certificate that does not verify.
UNVERIFIED_ORIGIN = "https://127.0.0.1:8444"


def namespace(pid, kind):
    return os.readlink(f"/proc/{pid}/ns/{kind}")


def parent_of(pid):
    with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        entries = f.read().decode(errors="replace").split("\0")
    return dict(entry.split("=", 1) for entry in entries if "=" in entry)


def mount_options(pid, mount_point):
    """The options of the mount at `mount_point` in the process's view, or None."""
    with open(f"/proc/{pid}/mountinfo", encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields[4] == str(mount_point):
                return fields[5].split(",")
    return None


def process_tree(app):
    """{pid: name} of the program's processes, once a web process runs."""
    ui = app.process.pid
    # The kernel cuts the process name to 15 characters.
    return wait_until(lambda: [p for p in descendants(ui) if p[1] == "WebKitWebProces"] and
                      dict(descendants(ui)), 10, "the web processes")


def web_processes(tree):
    return [pid for pid, name in tree.items() if name == "WebKitWebProces"]


class TestWebSandbox(E2ETest):
    def assert_sandboxed(self, app, tree):
        ui = app.process.pid
        web = web_processes(tree)
        self.assertTrue(web, tree)
        for pid in web:
            with self.subTest(web_process=pid):
                self.assertEqual(tree.get(parent_of(pid)), "bwrap", f"what runs web process {pid}")
                self.assertNotEqual(namespace(pid, "mnt"), namespace(ui, "mnt"))

    def test_every_web_process_runs_in_its_own_mount_namespace_and_the_pages_work(self):
        self.start_service()
        app = self.start_app_on_service()
        self.assertTrue(app.eval("main", "!!window.__quilloraDesktop"), "no page script in the sandbox")
        self.assertTrue(app.command("main", "open_conversation", {"id": 12})["ok"])
        app.wait_loaded("conv-12", CONVERSATION)

        ui = app.process.pid
        tree = process_tree(app)
        network = [pid for pid, name in tree.items() if name == "WebKitNetworkPr"]
        self.assertTrue(network, tree)
        harness_network = namespace(os.getpid(), "net")
        self.assertEqual(namespace(ui, "net"), harness_network)
        for pid in network:
            self.assertEqual(namespace(pid, "net"), harness_network, "the network process left the test's network")

        self.assert_sandboxed(app, tree)
        lock = self.desktop.data / APP_ID / "instancia.lock"
        self.assertTrue(lock.exists())
        for pid in web_processes(tree):
            with self.subTest(web_process=pid):
                self.assertNotEqual(namespace(pid, "net"), harness_network)
                # Its own view of the file system holds nothing of the profile.
                seen = f"/proc/{pid}/root"
                self.assertFalse(os.path.exists(f"{seen}{lock}"), "the data folder is visible")
                self.assertFalse(os.path.exists(f"{seen}{self.desktop.config}"), "the config folder is visible")
                self.assertFalse(os.path.exists(f"{seen}{self.desktop.downloads}"), "Downloads is visible")

    def test_of_the_cache_folder_a_web_process_sees_only_its_own_and_no_private_keys(self):
        sibling = self.desktop.cache / "com.example.otra" / "sesion.txt"
        sibling.parent.mkdir()
        sibling.write_text("la sesión de otra aplicación", encoding="utf-8")
        key = self.desktop.home / ".ssh" / "id_ed25519"
        key.parent.mkdir(mode=0o700)
        key.write_text("una clave privada", encoding="utf-8")
        own = self.desktop.cache / APP_ID / "procesos"

        self.start_service()
        app = self.start_app_on_service()
        tree = process_tree(app)
        self.assert_sandboxed(app, tree)
        for pid in web_processes(tree):
            with self.subTest(web_process=pid):
                seen = f"/proc/{pid}/root"
                self.assertFalse(os.path.exists(f"{seen}{sibling.parent}"), "another application's cache is visible")
                self.assertFalse(os.path.exists(f"{seen}{key.parent}"), "~/.ssh is visible")
                # Not even the pages the network process keeps in the program's cache.
                self.assertEqual(os.listdir(f"{seen}{self.desktop.cache / APP_ID}"), ["procesos"])
                # Its own: the cache folder its libraries use, writable.
                self.assertEqual(environment_of(pid).get("XDG_CACHE_HOME"), str(own))
                self.assertIn("rw", mount_options(pid, own) or [], f"{own} is not mounted writable")
                self.assertEqual(sorted(os.listdir(f"{seen}{own}")), sorted(os.listdir(own)))
        self.assertTrue(sibling.exists())

    def test_the_variable_that_switches_the_sandbox_off_is_ignored_and_said(self):
        self.start_service()
        app = self.start_app(extra_env={SANDBOX_OFF: "1"})
        app.wait_loaded("main", ORIGIN + "/admin", timeout=20)
        tree = process_tree(app)
        self.assert_sandboxed(app, tree)
        for pid in web_processes(tree):
            self.assertFalse(SANDBOX_OFF in environment_of(pid), f"web process {pid} was given {SANDBOX_OFF}")
        self.assertIn(f"quillora: {SANDBOX_OFF} is set; ignored, the web processes stay sandboxed",
                      app.process.output().splitlines())

    def test_a_program_the_system_starts_gets_the_users_cache_folder(self):
        # The system's handler records the cache folder it was started with.
        seen = self.desktop.root / "handler-cache-home.txt"
        recorder = self.desktop.root / "record-url.sh"
        recorder.write_text(recorder.read_text(encoding="utf-8") +
                            f"printf '%s\\n' \"${{XDG_CACHE_HOME-unset}}\" >> '{seen}'\n", encoding="utf-8")
        self.start_service()
        app = self.start_app_on_service()
        app.control.navigate("main", ORIGIN + "/admin/test-links")
        app.wait_loaded("main", ORIGIN + "/admin/test-links")
        app.click("main", "#mailto")
        self.assertEqual(self.wait_handed_urls(1), ["mailto:rrhh@example.com"])
        self.assertEqual(seen.read_text(encoding="utf-8").splitlines(), [str(self.desktop.cache)])


class TestConnections(E2ETest):
    def test_a_certificate_that_does_not_verify_fails_the_load(self):
        self.start_service()
        self.start_fixture_servers()
        app = self.start_app_on_service()
        app.eval("main", """(() => {
            window.__e2eFetched = {};
            for (const [name, origin] of [['trusted', %r], ['unverified', %r]]) {
              fetch(origin + '/foreign.html', {mode: 'no-cors', cache: 'no-store'})
                .then(() => { window.__e2eFetched[name] = 'loaded'; },
                      () => { window.__e2eFetched[name] = 'failed'; });
            }
            return true;
        })()""" % (OTHER_PORT_ORIGIN, UNVERIFIED_ORIGIN))
        fetched = app.wait_eval("main", "Object.keys(window.__e2eFetched).length === 2 && window.__e2eFetched",
                                timeout=15, what="both loads to end")
        self.assertEqual(fetched, {"trusted": "loaded", "unverified": "failed"})

    def test_a_framed_site_gets_no_cookies_and_the_page_its_own(self):
        self.start_service()
        self.start_fixture_servers()
        app = self.start_app_on_service()
        page = OTHER_SCHEME_ORIGIN + "/cookies.html"
        app.control.navigate("main", page)
        app.wait_loaded("main", page)
        kept = app.wait_eval("main", "window.__e2eCookies", timeout=15, what="the cookies of page and frame")
        self.assertEqual(kept, {"page": "propia=1", "frame": ""})
