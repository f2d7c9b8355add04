"""The harness's side of the org.gtk.Notifications stand-in
(gtk_notification_server.py): starts it, reads what it received and asks it
to click a notification."""

import json
import subprocess
from dataclasses import dataclass
from pathlib import Path

from .wait import wait_until

SERVER = Path(__file__).with_name("gtk_notification_server.py")
# The stand-in needs Debian's GLib bindings (python3-gi), whatever python runs the tests.
SYSTEM_PYTHON = "/usr/bin/python3"


@dataclass(frozen=True)
class GtkNotification:
    app_id: str
    id: str
    title: str
    body: str
    default_action: str | None
    default_target: object = None
    buttons: tuple = ()  # (label, detailed action, target) each


def _notification(entry):
    return GtkNotification(entry["app_id"], entry["id"], entry["title"], entry["body"],
                           entry["default_action"], entry.get("default_target"),
                           tuple((b["label"], b["action"], b["target"]) for b in entry.get("buttons", [])))


class GtkNotificationServer:
    def __init__(self, desktop, env):
        self.env = env
        self._log = desktop.root / "gtk-notifications.jsonl"
        self._process = desktop.spawn("gtk-notifications", [SYSTEM_PYTHON, str(SERVER), str(self._log)],
                                      env=env)
        wait_until(lambda: any("owned" in e for e in self.events()), 10,
                   "the org.gtk.Notifications stand-in to own its name")

    def events(self):
        try:
            lines = self._log.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in lines if line.strip()]

    def shown(self):
        return [_notification(e) for e in self.events() if "app_id" in e]

    def displayed(self):
        """The notifications the desktop shows now, by id: the last one added
        under each id, unless it was removed or clicked since."""
        current = {}
        for e in self.events():
            if "app_id" in e:
                current[e["id"]] = _notification(e)
            elif "removed" in e or "clicked" in e:
                current.pop(e["id"], None)
        return current

    def refused(self):
        return [e["refused"] for e in self.events() if "refused" in e]

    def click(self, notification):
        """Clicks a shown notification as the desktop would."""
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.gtk.Notifications",
                        "--object-path", "/org/gtk/Notifications",
                        "--method", "quillora.e2e.NotificationClicks.Click",
                        notification.app_id, notification.id],
                       env=self.env, check=True, capture_output=True, timeout=10)

    def click_button(self, notification, label):
        """Clicks the button of that label on a shown notification."""
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.gtk.Notifications",
                        "--object-path", "/org/gtk/Notifications",
                        "--method", "quillora.e2e.NotificationClicks.ClickButton",
                        notification.app_id, notification.id, label],
                       env=self.env, check=True, capture_output=True, timeout=10)
