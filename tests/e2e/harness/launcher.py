"""The launcher-entry badge as a dock sees it: every Update signal on the
private session bus, recorded by dbus-monitor."""

import re
from dataclasses import dataclass

from .bus_monitor import BusMonitor

MATCH = "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'"


@dataclass(frozen=True)
class Update:
    path: str
    app_uri: str
    properties: dict


def parse(text):
    """Update signals in dbus-monitor's text output, in order."""
    found = []
    for block in re.split(r"^(?=signal )", text, flags=re.M):
        header = re.match(r"signal .*path=([^;]+);.*member=Update\s*$", block, flags=re.M)
        if not header:
            continue
        uri = re.search(r'^\s+string "(.*?)"$', block, flags=re.M)
        properties = {}
        for name, kind, value in re.findall(
                r'dict entry\(\s+string "(.*?)"\s+variant\s+(\w+) (.*?)\s*\)', block, flags=re.S):
            if kind == "boolean":
                properties[name] = value == "true"
            elif kind in ("int64", "int32", "uint32", "double"):
                properties[name] = float(value) if kind == "double" else int(value)
            else:
                properties[name] = value.strip('"')
        found.append(Update(header.group(1), uri.group(1) if uri else "", properties))
    return found


class LauncherLog(BusMonitor):
    def __init__(self, env, log_path):
        super().__init__("launcher-monitor", MATCH, env, log_path)

    def all(self):
        return parse(self.text())
