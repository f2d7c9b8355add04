"""Control API of the test service, for tests and the demo.

  POST /__control/message   {id, name?, text, time?}  a candidate writes
  POST /__control/reset     {conversations?: [...]}    the inbox (default
                             without a body) and an empty request log
  POST /__control/config    {login?, login_next?, favicon_status?, list_delay_ms?,
                             list_fault?}
  POST /__control/sessions/end  every signed-in session ends (as when it expires)
  GET  /__control/state     the inbox as JSON
  GET  /__control/requests  the requests seen since the last reset/clear
  POST /__control/requests/clear
"""
from http import HTTPStatus

LIST_FAULTS = (None, "maintenance", "unavailable", "stall-headers", "stall-body")


class Config:
    def __init__(self, login=True):
        self.login = login  # pages under /admin need a session
        self.favicon_status = 200  # the status of /favicon.svg
        self.list_delay_ms = 0  # delay of /admin/conversations responses
        # How the list page misbehaves: None; "maintenance" (a page without
        # the list at its address); "unavailable" (503); "stall-headers" or "stall-body" (no
        # answer, or half the body, until the next reset or config change).
        self.list_fault = None
        # "encoded": the login redirect's next= is percent-encoded; "raw":
        # written as is, as some servers do.
        self.login_next = "encoded"

    def as_dict(self):
        return {"login": self.login, "favicon_status": self.favicon_status,
                "list_delay_ms": self.list_delay_ms, "list_fault": self.list_fault,
                "login_next": self.login_next}

    def update(self, changes):
        if "login" in changes:
            self.login = bool(changes["login"])
        if "favicon_status" in changes:
            status = int(changes["favicon_status"])
            if not 200 <= status <= 599:
                raise ValueError("favicon_status must be an HTTP status")
            self.favicon_status = status
        if "list_delay_ms" in changes:
            self.list_delay_ms = max(0, int(changes["list_delay_ms"]))
        if "list_fault" in changes:
            fault = changes["list_fault"]
            if fault not in LIST_FAULTS:
                raise ValueError(f"list_fault must be one of {LIST_FAULTS}")
            self.list_fault = fault
        if "login_next" in changes:
            if changes["login_next"] not in ("encoded", "raw"):
                raise ValueError("login_next must be encoded or raw")
            self.login_next = changes["login_next"]


def handle(service, method, path, body):
    """Returns (status, JSON-able value) for one control request."""
    route = (method, path)
    if route == ("POST", "/__control/message"):
        cid = int(body["id"])
        if cid <= 0:
            raise ValueError("id must be positive")
        conv = service.inbox.candidate_message(cid, body.get("name"), str(body["text"]), body.get("time"))
        return HTTPStatus.OK, conv
    if route == ("POST", "/__control/reset"):
        service.inbox.reset((body or {}).get("conversations"))
        service.requests.clear()
        service.release_stalls()
        return HTTPStatus.OK, {"ok": True}
    if route == ("POST", "/__control/config"):
        service.config.update(body or {})
        service.release_stalls()
        return HTTPStatus.OK, service.config.as_dict()
    if route == ("POST", "/__control/sessions/end"):
        service.sessions.end_all()
        return HTTPStatus.OK, {"ok": True}
    if route == ("GET", "/__control/state"):
        return HTTPStatus.OK, {"conversations": service.inbox.rows(), "config": service.config.as_dict()}
    if route == ("GET", "/__control/requests"):
        return HTTPStatus.OK, service.requests.entries()
    if route == ("POST", "/__control/requests/clear"):
        service.requests.clear()
        return HTTPStatus.OK, {"ok": True}
    return HTTPStatus.NOT_FOUND, {"error": "unknown control request"}
