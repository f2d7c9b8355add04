"""A dbus-monitor on the private session bus that records the messages of
one match rule to a file; its owner parses them from `text()`."""

from .processes import Process
from .wait import wait_until


class BusMonitor:
    def __init__(self, name, match, env, log_path):
        self._path = log_path
        self._process = Process(name, ["dbus-monitor", "--session", match], env, log_path)
        # dbus-monitor prints its own NameAcquired signal once it listens.
        wait_until(lambda: "NameAcquired" in self.text() or "NameLost" in self.text(),
                   5, f"{name} to listen")

    def text(self):
        try:
            return self._path.read_text(errors="replace")
        except OSError:
            return ""

    def stop(self):
        self._process.stop()
