"""The test service's pages: which address gives which response."""
import hashlib
import json
import re
import secrets
import threading
import time
from dataclasses import dataclass, field
from email.utils import formatdate, parsedate_to_datetime
from http import HTTPStatus
from http.cookies import SimpleCookie
from urllib.parse import parse_qs, quote

import pages

HTML = "text/html; charset=utf-8"
CONVERSATION_PATH = re.compile(r"/admin/conversations/(\d+)")
REPLY_PATH = re.compile(r"/admin/conversations/(\d+)/reply")
STAR_PATH = re.compile(r"/admin/api/conversations/(\d+)/star")
# Served without a session: the cross-origin frame cannot carry the cookie of
# the service host.
OPEN_ADMIN_PATHS = {"/admin/frame"}


@dataclass
class Request:
    method: str
    path: str
    query: dict
    target: str  # path and query as sent
    headers: object
    body: bytes = b""

    def cookie(self, name):
        jar = SimpleCookie()
        try:
            jar.load(self.headers.get("Cookie", ""))
        except Exception:  # a malformed header is no cookie
            return None
        return jar[name].value if name in jar else None

    def arg(self, name, default=""):
        return self.query.get(name, [default])[0]

    def form(self):
        return {k: v[0] for k, v in parse_qs(self.body.decode("utf-8", "replace")).items()}


@dataclass
class Response:
    status: int = HTTPStatus.OK
    body: bytes = b""
    headers: list = field(default_factory=list)
    stall_after: int = None  # bytes of the body sent before the response stalls

    @staticmethod
    def html(text, status=HTTPStatus.OK):
        return Response(status, text.encode(), [("Content-Type", HTML), ("Cache-Control", "no-store")])

    @staticmethod
    def json(value, status=HTTPStatus.OK):
        return Response(status, json.dumps(value, ensure_ascii=False).encode(),
                        [("Content-Type", "application/json; charset=utf-8"), ("Cache-Control", "no-store")])

    @staticmethod
    def redirect(location, status=HTTPStatus.FOUND, headers=()):
        return Response(status, b"", [("Location", location), *headers])


class Sessions:
    def __init__(self):
        self._lock = threading.Lock()
        self._tokens = set()

    def create(self):
        token = secrets.token_urlsafe(24)
        with self._lock:
            self._tokens.add(token)
        return token

    def valid(self, token):
        with self._lock:
            return token is not None and token in self._tokens

    def end(self, token):
        with self._lock:
            self._tokens.discard(token)

    def end_all(self):
        with self._lock:
            self._tokens.clear()


def local_path(target, default="/admin"):
    """Only a path of this service: no scheme, no host, no "//" or "/\\"."""
    if target.startswith("/") and not target.startswith(("//", "/\\")):
        return target
    return default


def handle(service, req):
    if req.path == "/":
        return Response.redirect("/admin")
    if req.path == "/favicon.svg":
        return Response(service.config.favicon_status, pages.FAVICON_SVG.encode(),
                        [("Content-Type", "image/svg+xml"), ("Cache-Control", "no-store")])
    if req.path == "/login":
        return _login(service, req)
    if req.path == "/logout":
        service.sessions.end(req.cookie("session"))
        return Response.redirect("/login", HTTPStatus.SEE_OTHER,
                                 [("Set-Cookie", "session=; Path=/; Max-Age=0; Secure; HttpOnly; SameSite=Lax")])
    if req.path == "/files/informe.pdf":
        return Response(HTTPStatus.OK, pages.INFORME_PDF, [
            ("Content-Type", "application/pdf"),
            ("Content-Disposition", 'attachment; filename="informe.pdf"'),
        ])
    if req.path == "/files/perfil":
        # An attachment whose name would make a hidden file.
        return Response(HTTPStatus.OK, b"export PS1='$ '\n", [
            ("Content-Type", "text/plain; charset=utf-8"),
            ("Content-Disposition", 'attachment; filename=".profile"'),
        ])
    if req.path == "/files/factura":
        # A program whose name a right-to-left override shows as a PDF.
        return Response(HTTPStatus.OK, b"MZ no es una factura\n", [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", "attachment; filename*=UTF-8''factura%E2%80%AEfdp.exe"),
        ])
    if req.path == "/files/nombre":
        # An attachment named by the query: ?n=NAME, percent-encoded UTF-8.
        return Response(HTTPStatus.OK, b"contenido\n", [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", "attachment; filename*=UTF-8''" + quote(req.arg("n"), safe="")),
        ])
    if req.path == "/files/turnos.pdf":
        return _turns(service)
    if req.path == "/files/.bashrc":
        # A file named only by its address, of a type no page shows.
        return Response(HTTPStatus.OK, b"alias ll='ls -l'\n",
                        [("Content-Type", "application/octet-stream")])
    if req.path == "/admin" or req.path.startswith("/admin/"):
        if (service.config.login and req.path not in OPEN_ADMIN_PATHS
                and not service.sessions.valid(req.cookie("session"))):
            if req.path.startswith("/admin/api/"):
                return Response.json({"error": "sin sesión"}, HTTPStatus.UNAUTHORIZED)
            return Response.redirect(pages.login_location(req.target, service.config.login_next == "raw"))
        return _admin(service, req)
    return Response.html(pages.not_found_page(), HTTPStatus.NOT_FOUND)


def _turns(service):
    """Two downloads of one address that end in the other order: the first
    request's body stops halfway until the next reset or config change; a
    later one answers a second after it, whole."""
    with service.lock:
        first = not service.turns_served
        service.turns_served += 1
    headers = [("Content-Type", "application/pdf"),
               ("Content-Disposition", 'attachment; filename="turnos.pdf"')]
    if first:
        return Response(HTTPStatus.OK, b"lento\n" * 2000, headers, stall_after=6000)
    time.sleep(1)  # the first one's headers, and so its name, come first
    return Response(HTTPStatus.OK, b"rapido\n", headers)


def _login(service, req):
    if req.method != "POST":
        return Response.html(pages.login_page(local_path(req.arg("next"))))
    token = service.sessions.create()
    cookie = f"session={token}; Path=/; Max-Age=31536000; Secure; HttpOnly; SameSite=Lax"
    return Response.redirect(local_path(req.form().get("next", "")), HTTPStatus.SEE_OTHER,
                             [("Set-Cookie", cookie)])


def _admin(service, req):
    inbox, path = service.inbox, req.path
    if req.method == "POST":
        if m := REPLY_PATH.fullmatch(path):
            form = req.form()
            text = form.get("text", "").strip()
            if text:
                inbox.recruiter_reply(int(m[1]), text)
            return Response.redirect(local_path(form.get("back", "")), HTTPStatus.SEE_OTHER)
        if m := STAR_PATH.fullmatch(path):
            ok = inbox.toggle_star(int(m[1]))
            return Response.json({"ok": ok}, HTTPStatus.OK if ok else HTTPStatus.NOT_FOUND)
        return Response.html(pages.not_found_page(), HTTPStatus.NOT_FOUND)

    if path == "/admin":
        return Response.html(pages.admin_home(inbox.unread_count()))
    if path == "/admin/conversations":
        return _list_page(service, req)
    if path == "/admin/api/inbox":
        filter_name = req.arg("filter", "todas")
        selected = req.arg("conversation")
        rows = inbox.rows(only_unread=filter_name == "por-atender")
        selected_id = int(selected) if selected.isdigit() else None
        return Response.json({"rows": pages.rows_html(rows, selected_id), "count": inbox.unread_count()})
    if m := CONVERSATION_PATH.fullmatch(path):
        conv = inbox.open(int(m[1]))
        if conv is None:
            return Response.html(pages.not_found_page(), HTTPStatus.NOT_FOUND)
        return Response.html(pages.conversation_page(conv))
    static = {
        "/admin/test-links": lambda: pages.links_page(service.port),
        "/admin/poll-probe": pages.poll_probe_page,
        "/admin/test-hand-over-frames": pages.hand_over_frames_page,
        "/admin/test-hand-over-redirects": pages.hand_over_redirects_page,
        "/admin/test-hand-over-loop": pages.hand_over_loop_page,
        "/admin/test-whole-screen": pages.whole_screen_page,
        "/admin/frame-host": lambda: pages.frame_host_page(service.port),
        "/admin/frame": pages.frame_page,
        "/admin/test-framing": lambda: pages.framing_page(req.arg("src")),
        "/admin/test-auto-download": pages.auto_download_page,
        "/admin/popup": pages.popup_page,
    }
    if path in static:
        return Response.html(static[path]())
    return Response.html(pages.not_found_page(), HTTPStatus.NOT_FOUND)


def _list_page(service, req):
    """The conversation list, validated as a real server does: an ETag and a
    Last-Modified, and 304 to a request whose validators still hold. Without
    validators (the bench control's switch), the whole list every time."""
    config, inbox = service.config, service.inbox
    if config.list_delay_ms:
        time.sleep(config.list_delay_ms / 1000)
    if config.list_fault == "stall-headers":
        service.stall()
    if config.list_fault == "maintenance":
        return Response.html(pages.maintenance_page())
    if config.list_fault == "unavailable":
        return Response.html(pages.maintenance_page(), HTTPStatus.SERVICE_UNAVAILABLE)
    filter_name, selected = _list_view(inbox, req)
    rows = inbox.rows(only_unread=filter_name == "por-atender")
    response = Response.html(pages.inbox_page(rows, inbox.unread_count(), filter_name, selected))
    if config.list_fault == "stall-body":
        response.stall_after = len(response.body) // 2
        return response
    cache = ("Cache-Control", "private, no-cache")
    response.headers = [h for h in response.headers if h[0] != "Cache-Control"] + [cache]
    if not service.bench.validators:
        return response
    tag = '"' + hashlib.sha256(response.body).hexdigest()[:32] + '"'
    modified = inbox.modified()
    validators = [("ETag", tag), ("Last-Modified", formatdate(modified, usegmt=True))]
    response.headers += validators
    if _still_valid(req, tag, modified):
        return Response(HTTPStatus.NOT_MODIFIED, b"", [cache, *validators])
    return response


def _still_valid(req, tag, modified):
    if_none_match = req.headers.get("If-None-Match")
    if if_none_match is not None:
        return tag in (t.strip() for t in if_none_match.split(",")) or if_none_match.strip() == "*"
    since = req.headers.get("If-Modified-Since")
    if since:
        try:
            return int(modified) <= parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError):
            return False
    return False


def _list_view(inbox, req):
    """The filter and the open conversation of the list page; opening a
    conversation marks it read."""
    filter_name = req.arg("filter", "todas")
    selected = req.arg("conversation")
    conv = inbox.open(int(selected)) if selected.isdigit() else None
    return filter_name, conv
