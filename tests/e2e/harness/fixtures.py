"""Pages from outside the service, served by the harness itself from
tests/e2e/fixtures: on another port of the service host over https
(https://localhost:8444, same certificate) and on another host over plain
http (http://127.0.0.1:18080, also reachable as http://localhost:18080), and
/redirect?to=ADDRESS, a server redirect to ADDRESS."""

import ssl
import threading
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from .paths import CERT, CERT_KEY, FIXTURES

HTTPS_PORT = 8444
HTTP_PORT = 18080
OTHER_PORT_ORIGIN = f"https://localhost:{HTTPS_PORT}"
OTHER_HOST_ORIGIN = f"http://127.0.0.1:{HTTP_PORT}"
OTHER_SCHEME_ORIGIN = f"http://localhost:{HTTP_PORT}"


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
        super().do_GET()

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
