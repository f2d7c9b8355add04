"""A private system bus with a logind stand-in (fake_logind_server.py) on
it: the program, given the bus in DBUS_SYSTEM_BUS_ADDRESS, hears the machine
go to sleep and wake when a test asks."""

import subprocess
from pathlib import Path

from .wait import wait_until

SERVER = Path(__file__).with_name("fake_logind_server.py")
# The stand-in needs Debian's GLib bindings (python3-gi), whatever python runs the tests.
SYSTEM_PYTHON = "/usr/bin/python3"


class FakeLogind:
    def __init__(self, desktop):
        self.desktop = desktop
        socket = desktop.root / "system-bus.sock"
        self.address = f"unix:path={socket}"
        desktop.spawn("system-bus", ["dbus-daemon", "--nofork", "--config-file=/usr/share/dbus-1/session.conf",
                                     f"--address={self.address}"])
        wait_until(socket.exists, 10, "the private system bus")
        ready = desktop.root / "logind-ready"
        desktop.spawn("fake-logind", [SYSTEM_PYTHON, str(SERVER), self.address, str(ready)])
        wait_until(ready.exists, 10, "the logind stand-in to own its name")

    def env(self):
        """The program's environment additions that point it at this bus."""
        return {"DBUS_SYSTEM_BUS_ADDRESS": self.address}

    def sleep_and_wake(self):
        """The machine sleeps and wakes: PrepareForSleep(true), then (false)."""
        subprocess.run(["gdbus", "call", "--address", self.address, "--dest", "org.freedesktop.login1",
                        "--object-path", "/org/freedesktop/login1",
                        "--method", "quillora.e2e.Sleep.SleepAndWake"],
                       env=self.desktop.env, check=True, capture_output=True, timeout=10)
