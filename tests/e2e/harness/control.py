"""Client of the program's test-only control socket: one JSON object per line
in, one per line out, in order."""

import json
import socket

from .wait import wait_until


class ControlError(AssertionError):
    """The program answered {"ok": false, "error": ...}."""


class Control:
    def __init__(self, path, timeout=10.0):
        self.path = str(path)
        self.timeout = timeout
        self._sock = None
        self._buffer = b""

    def connect(self, timeout):
        def attempt():
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.settimeout(self.timeout)
            try:
                sock.connect(self.path)
            except OSError:
                sock.close()
                raise
            return sock
        self._sock = wait_until(attempt, timeout, f"the control socket {self.path}")
        return self

    def close(self):
        if self._sock:
            self._sock.close()
            self._sock = None

    def request(self, message):
        """Sends one request; returns the whole response object."""
        if self._sock is None:
            raise ControlError("control socket not connected")
        self._sock.sendall(json.dumps(message).encode("utf-8") + b"\n")
        while b"\n" not in self._buffer:
            chunk = self._sock.recv(65536)
            if not chunk:
                raise ControlError(f"control socket closed while waiting for {message}")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line)

    def _ok(self, message):
        response = self.request(message)
        if not response.get("ok"):
            raise ControlError(f"{message.get('op')} refused: {response.get('error')}")
        return response

    def windows(self):
        """(shell windows, allowed pop-ups) as the program lists them."""
        response = self._ok({"op": "windows"})
        return response.get("windows", []), response.get("popups", [])

    def eval(self, label, script):
        return self._ok({"op": "eval", "label": label, "script": script}).get("value")

    def program_script(self, label, script):
        """`script` as the program would evaluate it in the window's document now."""
        return self._ok({"op": "program_script", "label": label, "script": script})["script"]

    def eval_popup(self, index, script):
        """Like eval, in the pop-up at `index` of the program's list of pop-ups."""
        return self._ok({"op": "eval", "popup": index, "script": script}).get("value")

    def url(self, label):
        return self._ok({"op": "url", "label": label})["url"]

    def command(self, label, name, args):
        """The reply of a command sent as the window's top-level page would."""
        return self.request({"op": "command", "label": label, "name": name, "args": args})

    def find_bar(self, label):
        """The window's find bar: {"open": bool, "text": str, "status": str}."""
        response = self._ok({"op": "find_bar", "label": label})
        return {k: response[k] for k in ("open", "text", "status")}

    def spelling(self):
        """The web context's spell checking: (enabled, languages in use)."""
        response = self._ok({"op": "spelling"})
        return response["enabled"], response["languages"]

    def navigate(self, label, url):
        self._ok({"op": "navigate", "label": label, "url": url})
