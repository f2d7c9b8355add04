"""Native notifications as the notification daemon receives them: every
Notify call on the private session bus, recorded by dbus-monitor."""

import re
from dataclasses import dataclass

from .bus_monitor import BusMonitor

MATCH = "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"


@dataclass(frozen=True)
class Notification:
    app_name: str
    summary: str
    body: str


def parse(text):
    """Notify calls in dbus-monitor's text output, in order."""
    found = []
    for block in re.split(r"^method call .*member=Notify\s*$", text, flags=re.M)[1:]:
        # Arguments: app_name, replaces_id, app_icon, summary, body, ...
        strings = re.findall(r'^\s+string "(.*?)"$', block, flags=re.M | re.S)
        if len(strings) >= 4:
            found.append(Notification(strings[0], strings[2], strings[3]))
    return found


class NotificationLog(BusMonitor):
    def __init__(self, env, log_path):
        super().__init__("dbus-monitor", MATCH, env, log_path)

    def all(self):
        return parse(self.text())
