"""The local test service (tests/service/server.py) on the dev build's
service origin, https://localhost:8443, and its control API."""

import json
import socket
import ssl
import sys
import urllib.request

from .paths import CERT, SERVICE_SCRIPT
from .wait import wait_until

PORT = 8443
ORIGIN = f"https://localhost:{PORT}"


def port_free(port, host="127.0.0.1"):
    with socket.socket() as sock:
        return sock.connect_ex((host, port)) != 0


class Service:
    def __init__(self, desktop, port=PORT, login=False, extra_args=()):
        self.desktop = desktop
        self.port = port
        self.origin = f"https://localhost:{port}"
        self.login = login
        self.extra_args = list(extra_args)
        self.process = None
        self._context = ssl.create_default_context(cafile=str(CERT))

    def start(self):
        if not SERVICE_SCRIPT.exists():
            raise AssertionError(f"test service missing: {SERVICE_SCRIPT}")
        wait_until(lambda: port_free(self.port), 15, f"port {self.port} to be free")
        argv = [sys.executable, str(SERVICE_SCRIPT), "--port", str(self.port)]
        if not self.login:
            argv.append("--no-login")
        self.process = self.desktop.spawn(f"service-{self.port}", argv + self.extra_args)
        try:
            wait_until(self._answers, 15, f"the test service on port {self.port}")
        except AssertionError as error:
            raise AssertionError(f"{error}\nservice output:\n{self.process.output()[-3000:]}")
        return self

    def stop(self):
        if self.process:
            self.process.stop()
            self.process = None
        wait_until(lambda: port_free(self.port), 10, f"port {self.port} to be released")

    def _answers(self):
        if not self.process.running():
            raise AssertionError(f"the test service exited:\n{self.process.output()[-3000:]}")
        self.get("/favicon.svg")
        return True

    def get(self, path):
        with urllib.request.urlopen(self.origin + path, context=self._context, timeout=5) as r:
            return r.read()

    def _control(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.origin + "/__control/" + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, context=self._context, timeout=5) as r:
            return json.loads(r.read() or b"null")

    def message(self, conversation_id, text, name=None):
        """A candidate writes in a conversation."""
        body = {"id": conversation_id, "text": text}
        if name is not None:
            body["name"] = name
        return self._control("POST", "message", body)

    def configure(self, **changes):
        return self._control("POST", "config", changes)

    def end_sessions(self):
        """Every signed-in session ends, as when it expires."""
        self._control("POST", "sessions/end", {})

    def requests(self):
        """Requests the service received since the last reset or clear."""
        return self._control("GET", "requests")

    def clear_requests(self):
        self._control("POST", "requests/clear", {})
