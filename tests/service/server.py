#!/usr/bin/env python3
"""The local test and demo service: an HTTPS server with the service's admin
pages, a login, a file download, pages for the navigation tests and a
control API (see control.py).

  python3 tests/service/server.py [--port 8443] [--no-login] [--auto]

Prints "listening on https://localhost:PORT" once it accepts connections
(--port 0 picks a free port).
"""
import argparse
import json
import os
import signal
import socket
import ssl
import sys
import threading
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import auto  # noqa: E402
import bench  # noqa: E402
import certs  # noqa: E402
import control  # noqa: E402
import routes  # noqa: E402
from inbox import Inbox  # noqa: E402


class RequestLog:
    """What the service was asked, for tests: control requests excluded."""

    LIMIT = 2000

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = []

    def add(self, entry):
        with self._lock:
            self._entries.append(entry)
            del self._entries[: max(0, len(self._entries) - self.LIMIT)]

    def entries(self):
        with self._lock:
            return list(self._entries)

    def clear(self):
        with self._lock:
            self._entries.clear()


class Service:
    def __init__(self, login):
        self.inbox = Inbox()
        self.requests = RequestLog()
        self.config = control.Config(login=login)
        self.sessions = routes.Sessions()
        self.bench = bench.State()
        self.port = 0
        self._stalls = threading.Event()
        self.lock = threading.Lock()
        self.turns_served = 0  # requests of /files/turnos.pdf

    def stall(self, seconds=120):
        """Holds a response back until the next reset or config change."""
        self._stalls.wait(seconds)

    def release_stalls(self):
        released, self._stalls = self._stalls, threading.Event()
        released.set()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TestService/1.0"
    timeout = 60  # idle keep-alive connections end
    verbose = False

    def do_GET(self):
        self._dispatch()

    def do_POST(self):
        self._dispatch()

    def do_HEAD(self):
        self._dispatch()

    def _dispatch(self):
        service = self.server.service
        url = urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path in bench.CONTROL_PATHS:
            self._send(bench.control(service, self.command, url.path, json.loads(body or b"null")))
            return
        if url.path.startswith("/__control/"):
            self._control(service, url.path, body)
            return
        request = routes.Request(
            method=self.command, path=url.path, query=parse_qs(url.query), target=self.path,
            headers=self.headers, body=body,
        )
        entry = {
            "method": self.command, "path": self.path, "host": self.headers.get("Host", ""),
            "session": service.sessions.valid(request.cookie("session")),
            "headers": {k.lower(): v for k, v in self.headers.items()},
        }
        service.requests.add(entry)
        response = bench.route(service, request) or routes.handle(service, request)
        entry["status"] = int(response.status)
        self._send(bench.decorate(service, response))

    def _control(self, service, path, body):
        try:
            data = json.loads(body) if body.strip() else None
            status, value = control.handle(service, self.command, path, data)
        except (ValueError, KeyError, TypeError) as err:
            status, value = HTTPStatus.BAD_REQUEST, {"error": str(err)}
        self._send(routes.Response.json(value, status))

    def _send(self, response):
        self.send_response(response.status)
        for name, value in response.headers:
            self.send_header(name, value)
        if response.status != HTTPStatus.NOT_MODIFIED:  # a 304 keeps the stored length
            self.send_header("Content-Length", str(len(response.body)))
        self.end_headers()
        if self.command == "HEAD":
            return
        if response.stall_after is None:
            self.wfile.write(response.body)
            return
        self.wfile.write(response.body[: response.stall_after])
        self.wfile.flush()
        self.server.service.stall()
        self.wfile.write(response.body[response.stall_after:])

    def log_message(self, fmt, *args):
        if self.verbose:
            super().log_message(fmt, *args)


class HttpsServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, context, service):
        self.context = context
        self.service = service
        super().__init__(address, Handler)

    def get_request(self):
        # The TLS handshake runs in the request's own thread, so a client
        # that connects and stays silent never holds up the others.
        sock, addr = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), addr

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (ssl.SSLError, ConnectionError, socket.timeout)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Local test and demo service")
    parser.add_argument("--port", type=int, default=8443, help="0 picks a free port")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--no-login", action="store_true", help="admin pages need no session")
    parser.add_argument("--auto", action="store_true", help="candidates reply now and then")
    parser.add_argument("--auto-interval", type=float, default=30.0, help="mean seconds between replies")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    args = parser.parse_args()

    certs.ensure_certificate()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certs.CERT, certs.KEY)
    Handler.verbose = args.verbose

    service = Service(login=not args.no_login)
    server = HttpsServer((args.host, args.port), context, service)
    service.port = server.server_address[1]
    if args.auto:
        auto.start(service.inbox, args.auto_interval)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print(f"listening on https://localhost:{service.port}", flush=True)
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
