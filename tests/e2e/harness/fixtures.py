"""Pages from outside the service, served by the harness itself from
tests/e2e/fixtures: on another port of the service host over https
(https://localhost:8444, same certificate) and on another host over plain
http (http://127.0.0.1:18080, also reachable as http://localhost:18080), and
/redirect?to=ADDRESS, a server redirect to ADDRESS; /slow, a file whose
answer takes 3 seconds; /turncoat?id=ID, a page the first time and a file
every later time."""

import ssl
import threading
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from .paths import CERT, CERT_KEY, FIXTURES

HTTPS_PORT = 8444
HTTP_PORT = 18080
OTHER_PORT_ORIGIN = f"https://localhost:{HTTPS_PORT}"
OTHER_HOST_ORIGIN = f"http://127.0.0.1:{HTTP_PORT}"
OTHER_SCHEME_ORIGIN = f"http://localhost:{HTTP_PORT}"


# The /turncoat addresses already answered with their page.
_TURNCOATS = set()
_TURNCOATS_LOCK = threading.Lock()


class _QuietHandler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        # /redirect?to=ADDRESS answers 302 to ADDRESS: a page that leaves
        # through a server redirect.
        url = urlsplit(self.path)
        if url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", parse_qs(url.query).get("to", ["/"])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if url.path == "/slow":
            time.sleep(3)
            self._send_file(b"contenido lento\n", "lento.bin")
            return
        if url.path == "/turncoat":
            with _TURNCOATS_LOCK:
                seen = self.path in _TURNCOATS
                _TURNCOATS.add(self.path)
            if seen:
                self._send_file(b"contenido cambiado\n", "cambiado.bin")
                return
            # Loads itself again, with no click, a second later.
            page = (b"<!doctype html><meta charset='utf-8'><title>Enlace</title><p>Un enlace.</p>"
                    b"<script>setTimeout(() => { location.href = location.href; }, 1000);</script>")
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
            return
        super().do_GET()

    def _send_file(self, body, name):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Disposition", f'attachment; filename="{name}"')
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class FixtureServers:
    def __init__(self):
        handler = partial(_QuietHandler, directory=str(FIXTURES))
        self._servers = []
        secure = ThreadingHTTPServer(("127.0.0.1", HTTPS_PORT), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(str(CERT), str(CERT_KEY))
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        self._servers.append(secure)
        self._servers.append(ThreadingHTTPServer(("127.0.0.1", HTTP_PORT), handler))
        for server in self._servers:
            server.daemon_threads = True
            threading.Thread(target=server.serve_forever, daemon=True).start()

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
