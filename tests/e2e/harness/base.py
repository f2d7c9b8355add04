"""Base class of the end-to-end tests: each test gets its own desktop (see
desktop.py) and stops everything it started when it ends."""

import sys
import unittest

from . import x11
from .app import App
from .desktop import Desktop
from .fixtures import FixtureServers
from .service import Service
from .wait import wait_until

MAIN_TITLE = "Quillora"
SCREEN = (1600, 1000)
MAIN_SIZE = (1360, 880)
START_PAGE = "quillora://app/index.html"


class E2ETest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.remove)
        self.addCleanup(self._report_logs)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()
        self._apps = []

    def _report_logs(self):
        sys.stdout.write(f"\n===== logs of {self.id()}\n{self.desktop.logs()}\n===== end of logs\n")

    # Fixtures.
    def start_service(self, login=False):
        service = Service(self.desktop, login=login).start()
        self.addCleanup(service.stop)
        return service

    def start_fixture_servers(self):
        servers = FixtureServers()
        self.addCleanup(servers.stop)
        return servers

    def start_app(self, wait_for_main=True, path=None, env=None, **options):
        app = App(self.desktop, path=path, env=env)
        self.addCleanup(app.stop)
        return app.start(wait_for_main=wait_for_main, **options)

    def start_app_on_service(self):
        """The program started with the service up, its main window on /admin."""
        app = self.start_app()
        app.wait_loaded("main", "https://localhost:8443/admin", timeout=20)
        return app

    # Observations shared by several tests.
    def focus_other_application(self, app):
        """Puts another program's window in front: the program under test
        then has no focused window. Returns that window."""
        self.desktop.spawn("other-app", ["xmessage", "-title", "Otra app", "Otra aplicación"])
        other = wait_until(lambda: (x11.titled("Otra app") or [None])[0], 10, "the other application")
        x11.activate(other)
        wait_until(lambda: not any(w["focused"] for w in app.windows()), 5,
                   "every window of the program to lose focus")
        return other

    def wait_handed_urls(self, count, timeout=10):
        """The addresses handed to the system, once there are `count` of them."""
        def enough():
            urls = self.desktop.handed_urls()
            return urls if len(urls) >= count else None
        return wait_until(enough, timeout, f"{count} address(es) handed to the system")
