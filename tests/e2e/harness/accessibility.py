"""The program's widgets as a screen reader finds them: read from the
accessibility bus with pyatspi, in a process of its own on the test's
session bus (Debian's Python and its pyatspi)."""

import json
import subprocess

SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, with python3-pyatspi

# Walks the program's windows, not the pages inside them (the web
# engine's own tree), and prints every object as {role, name, focused}.
_READER = r"""
import json, sys
import pyatspi
from gi.repository import GLib

PAGE_ROLES = {"document web", "document frame"}

def walk(node, depth, out):
    if node is None or depth > 30:
        return
    try:
        role = node.getRoleName()
        states = node.getState()
        name = node.name
        count = node.childCount
    except GLib.Error:
        return  # a page's process that has ended, its objects with it
    if role in PAGE_ROLES:
        return
    if states.contains(pyatspi.STATE_SHOWING) or depth < 2:
        out.append({"role": role, "name": name, "focused": states.contains(pyatspi.STATE_FOCUSED)})
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except GLib.Error:
            continue
        walk(child, depth + 1, out)

out = []
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and "quillora" in (app.name or "").lower():
        walk(app, 0, out)
print(json.dumps(out))
"""


def widgets(desktop, timeout=20):
    """Every showing object of the program: [{"role", "name", "focused"}]."""
    result = subprocess.run([SYSTEM_PYTHON, "-c", _READER], env=desktop.env, capture_output=True,
                            text=True, timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"reading the accessibility bus failed: {result.stderr[-2000:]}")
    return json.loads(result.stdout)


def named(found, role, name):
    """The objects of `found` with that role and name."""
    return [w for w in found if w["role"] == role and w["name"] == name]
