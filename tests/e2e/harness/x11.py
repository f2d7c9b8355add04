"""Observing and driving real X windows with xprop, xwininfo and xdotool."""

import os
import re
import subprocess
import time
from dataclasses import dataclass

from . import _xlib
from .wait import wait_until


def _run(argv, check=True):
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    done = subprocess.run(argv, env=env, capture_output=True, timeout=15)
    if check and done.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, argv))} failed: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8", errors="replace")


def _xdotool(*args):
    return _run(["xdotool", *map(str, args)])


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int


def _unescape_xprop(text):
    """xprop prints some bytes as C escapes; turn them back into UTF-8 text."""
    raw = re.sub(rb"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), text.encode("utf-8"))
    return raw.replace(b'\\"', b'"').replace(b"\\\\", b"\\").decode("utf-8", errors="replace")


def _prop(xid, name):
    out = _run(["xprop", "-id", str(xid), "-notype", name], check=False)
    if "=" not in out and ":" not in out:
        return None
    return out


def client_list():
    """Top-level windows managed by the window manager, oldest first."""
    out = _run(["xprop", "-root", "-notype", "_NET_CLIENT_LIST"], check=False)
    return [int(h, 16) for h in re.findall(r"0x[0-9a-fA-F]+", out)]


def client_list_with(xid, timeout=10):
    """The client list once the window manager lists `xid`: a window can
    exist before the manager has taken it in."""
    def listed():
        windows = client_list()
        return windows if xid in windows else None
    return wait_until(listed, timeout, f"the window manager to list window {xid:#x}")


def title(xid):
    """The window's title (_NET_WM_NAME, else WM_NAME); None when unreadable."""
    for name in ("_NET_WM_NAME", "WM_NAME"):
        out = _prop(xid, name) or ""
        match = re.search(r'= "(.*)"\s*$', out, re.S)
        if match:
            return _unescape_xprop(match.group(1))
    return None


def text_property(xid, name):
    """A window's UTF-8 text property; None when it has none."""
    out = _prop(xid, name) or ""
    match = re.search(r'= "(.*)"\s*$', out, re.S)
    return _unescape_xprop(match.group(1)).replace("\\n", "\n") if match else None


def titled(text):
    """Managed windows whose title is exactly `text`."""
    return [xid for xid in client_list() if title(xid) == text]


def inner_rect(xid):
    """Position of the client area on the screen and its size (xwininfo)."""
    out = _run(["xwininfo", "-id", str(xid)])
    def field(label):
        return int(re.search(rf"{label}:\s+(-?\d+)", out).group(1))
    return Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))


def frame_extents(xid):
    """(left, right, top, bottom) of the decorations the window manager adds."""
    out = _prop(xid, "_NET_FRAME_EXTENTS") or ""
    numbers = [int(n) for n in re.findall(r"-?\d+", out.split("=", 1)[-1])]
    return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)


def outer_position(xid):
    """Top-left corner of the window's frame, in screen pixels."""
    inner = inner_rect(xid)
    left, _right, top, _bottom = frame_extents(xid)
    return (inner.x - left, inner.y - top)


def states(xid):
    out = _prop(xid, "_NET_WM_STATE") or ""
    return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))


def is_hidden(xid):
    return "_NET_WM_STATE_HIDDEN" in states(xid)


def active_window():
    out = _run(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"], check=False)
    match = re.search(r"0x[0-9a-fA-F]+", out)
    return int(match.group(0), 16) if match else 0


def screen_size():
    out = _run(["xdpyinfo"])
    width, height = re.search(r"dimensions:\s+(\d+)x(\d+)", out).groups()
    return int(width), int(height)


def minimize(xid):
    _xdotool("windowminimize", "--sync", xid)
    wait_until(lambda: is_hidden(xid), 5, f"window {xid:#x} to be minimized")


def activate(xid):
    """Asks the window manager to activate the window, again every half
    second until it is: under load a single request can be dropped."""
    last_request = [0.0]

    def active():
        if active_window() == xid:
            return True
        if time.monotonic() - last_request[0] >= 0.5:
            last_request[0] = time.monotonic()
            _xdotool("windowactivate", xid)
        return False

    wait_until(active, 10, f"window {xid:#x} to be active")


def move(xid, x, y):
    _xdotool("windowmove", "--sync", xid, x, y)


def resize(xid, width, height):
    _xdotool("windowsize", "--sync", xid, width, height)


def close(xid):
    """Closes a window as its close button does: asks the window manager
    (_NET_CLOSE_WINDOW), which sends the window WM_DELETE_WINDOW."""
    _xlib.send_close_request(xid)


MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def is_maximized(xid):
    return MAXIMIZED <= states(xid)


def maximize(xid):
    _xlib.send_maximize_request(xid)
    wait_until(lambda: is_maximized(xid), 5, f"window {xid:#x} to be maximized")


MODIFIER_KEYS = {"ctrl": "ctrl", "shift": "shift", "alt": "alt", "super": "super"}


def pointer_location():
    out = _xdotool("getmouselocation")
    return int(re.search(r"x:(-?\d+)", out).group(1)), int(re.search(r"y:(-?\d+)", out).group(1))


def is_viewable(xid):
    return "IsViewable" in _run(["xwininfo", "-id", str(xid)], check=False)


def point_at(xid, x, y):
    """Puts the pointer on (x, y) of the window's client area. Moves relative
    to a window that the window manager is still mapping or moving can land
    elsewhere, so the pointer is placed on screen coordinates read while the
    window is viewable and still, and checked."""
    def placed():
        if not is_viewable(xid):
            return False
        before = inner_rect(xid)
        target = (before.x + int(x), before.y + int(y))
        # With --sync, xdotool waits for a motion event, which a move to
        # where the pointer already is never brings.
        if pointer_location() != target:
            _xdotool("mousemove", "--sync", *target)
        return pointer_location() == target and inner_rect(xid) == before

    wait_until(placed, 10, f"the pointer on ({x:g}, {y:g}) of window {xid:#x}")


def click(xid, x, y, button=1, modifiers=()):
    """A real pointer click at (x, y) of the window's client area."""
    point_at(xid, x, y)
    time.sleep(0.05)
    for key in modifiers:
        _xdotool("keydown", MODIFIER_KEYS[key])
    try:
        _xdotool("click", button)
    finally:
        for key in reversed(modifiers):
            _xdotool("keyup", MODIFIER_KEYS[key])


def mouse_down(button=1):
    _xdotool("mousedown", button)


def mouse_up(button=1):
    _xdotool("mouseup", button)


def mouse_to(x, y):
    """Moves the pointer to (x, y) of the screen."""
    _xdotool("mousemove", x, y)


def key(xid, keys):
    """Types a key combination (e.g. "ctrl+plus") into the window."""
    activate(xid)
    _xdotool("key", "--clearmodifiers", keys)


def type_text(xid, text):
    """Types `text` into the window's focused widget, key by key."""
    activate(xid)
    _xdotool("type", "--clearmodifiers", "--delay", "40", text)


def transient_for(xid):
    """The window that `xid` is a dialog of (WM_TRANSIENT_FOR), or None."""
    out = _prop(xid, "WM_TRANSIENT_FOR") or ""
    match = re.search(r"window id # (0x[0-9a-fA-F]+)", out)
    return int(match.group(1), 16) if match else None
