"""Native notifications as the notification daemon receives them: every
Notify call on the private session bus, recorded by dbus-monitor."""

import re
from dataclasses import dataclass, field

from .bus_monitor import BusMonitor

MATCH = "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"


@dataclass(frozen=True)
class Notification:
    app_name: str
    summary: str
    body: str
    # (key, label) pairs; "default" is a click on the notification itself.
    actions: tuple = field(default=(), compare=False)
    replaces_id: int = field(default=0, compare=False)


def parse(text):
    """Notify calls in dbus-monitor's text output, in order."""
    found = []
    for block in re.split(r"^method call .*member=Notify\s*$", text, flags=re.M)[1:]:
        # Arguments: app_name, replaces_id, app_icon, summary, body, ...
        strings = re.findall(r'^\s+string "(.*?)"$', block, flags=re.M | re.S)
        replaces = re.search(r"^\s+uint32 (\d+)$", block, flags=re.M)
        # The first array is the actions: key and label, in turn.
        array = re.search(r"^\s+array \[\n(.*?)^\s+\]$", block, flags=re.M | re.S)
        listed = re.findall(r'^\s+string "(.*?)"$', array.group(1), flags=re.M) if array else []
        if len(strings) >= 4:
            found.append(Notification(strings[0], strings[2], strings[3],
                                      tuple(zip(listed[0::2], listed[1::2])),
                                      int(replaces.group(1)) if replaces else 0))
    return found


class NotificationLog(BusMonitor):
    def __init__(self, env, log_path):
        super().__init__("dbus-monitor", MATCH, env, log_path)

    def all(self):
        return parse(self.text())
