"""What the native benchmark (bench/run.py) asks of the service: the
inbox list as the admin home page, its re-render pace, and a record of
every page load, reported by the page itself when its load event fires.

  POST /__control/bench    {home_list?, refresh_ms?, refresh_rows?, beacon?,
                            validators?}
  GET  /__control/loads    [{path, t}]: page loads since the last bench
                           config, t in CLOCK_MONOTONIC seconds
  POST /bench/loaded       the page's own report (body: its path)

Off until configured: the service then behaves as without this module.
"""
import threading
import time
from http import HTTPStatus

import pages
import routes

CONTROL_PATHS = ("/__control/bench", "/__control/loads")

# Tells the service when the page's load event fired; a keepalive fetch
# survives the page going away right after.
BEACON = (b"<script>addEventListener('load', () => fetch('/bench/loaded', "
          b"{method: 'POST', body: location.pathname, keepalive: true}));</script>")


class State:
    def __init__(self):
        self._lock = threading.Lock()
        self.home_list = False  # /admin shows the conversation list
        self.refresh_ms = 3000  # the list's re-render pace (0: never)
        self.refresh_rows = 0  # rows rendered again each time (0: all)
        self.beacon = False  # pages report their load event
        # The list page carries an ETag and a Last-Modified and answers 304;
        # off, it is sent whole every time, as by a service that never validates.
        self.validators = True
        self._loads = []

    def configure(self, changes):
        with self._lock:
            self.home_list = bool(changes.get("home_list", self.home_list))
            self.refresh_ms = max(0, int(changes.get("refresh_ms", self.refresh_ms)))
            self.refresh_rows = max(0, int(changes.get("refresh_rows", self.refresh_rows)))
            self.beacon = bool(changes.get("beacon", self.beacon))
            self.validators = bool(changes.get("validators", self.validators))
            self._loads = []
            return self.as_dict()

    def as_dict(self):
        return {"home_list": self.home_list, "refresh_ms": self.refresh_ms,
                "refresh_rows": self.refresh_rows, "beacon": self.beacon, "validators": self.validators}

    def loaded(self, path):
        with self._lock:
            self._loads.append({"path": path, "t": time.monotonic()})

    def loads(self):
        with self._lock:
            return list(self._loads)


def control(service, method, path, body):
    """Answers one of CONTROL_PATHS."""
    state = service.bench
    if (method, path) == ("POST", "/__control/bench"):
        return routes.Response.json(state.configure(body or {}))
    if (method, path) == ("GET", "/__control/loads"):
        return routes.Response.json(state.loads())
    return routes.Response.json({"error": "unknown control request"}, HTTPStatus.NOT_FOUND)


def route(service, req):
    """The pages this module changes; None leaves the request to routes."""
    state = service.bench
    if req.path == "/bench/loaded" and req.method == "POST":
        state.loaded(req.body.decode("utf-8", "replace")[:200])
        return routes.Response(HTTPStatus.NO_CONTENT)
    if not state.home_list or req.method != "GET":
        return None
    if service.config.login and not service.sessions.valid(req.cookie("session")):
        return None  # the usual login redirect
    inbox = service.inbox
    if req.path == "/admin":
        page = pages.inbox_page(inbox.rows(), inbox.unread_count(), "todas", None)
        page = page.replace('id="inbox-list"', f'id="inbox-list" data-refresh-ms="{state.refresh_ms}" '
                            f'data-refresh-rows="{state.refresh_rows}"', 1)
        return routes.Response.html(page.replace("<main>", "<main>" + _opener(inbox), 1))
    if req.path == "/admin/api/inbox" and req.arg("limit").isdigit():
        rows = inbox.rows()[: int(req.arg("limit"))]
        return routes.Response.json({"rows": pages.rows_html(rows), "count": inbox.unread_count()})
    return None


# Links that ask for a conversation in a new window, at fixed places in the
# window's top left corner so that a real click can reach them: the Nth at
# (100, 15 + 30 * (N - 1)). The benchmark's long conversations come first.
OPENER_LINKS = 5


def _opener(inbox):
    links = "".join(
        f'<a target="_blank" href="/admin/conversations/{c["id"]}" style="display:block;width:200px;'
        f'height:30px;line-height:30px;padding-left:8px">{c["id"]}</a>'
        for c in sorted(inbox.rows(), key=lambda c: c["id"])[:OPENER_LINKS])
    return ('<nav id="bench-open" style="position:fixed;left:0;top:0;z-index:2147483647;'
            f'background:#fff;margin:0;padding:0">{links}</nav>')


def decorate(service, response):
    """Adds the load report to every HTML page while it is asked for."""
    if not service.bench.beacon:
        return response
    if not any(k == "Content-Type" and v.startswith("text/html") for k, v in response.headers):
        return response
    if b"</body>" in response.body:
        response.body = response.body.replace(b"</body>", BEACON + b"</body>", 1)
    return response
