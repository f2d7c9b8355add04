"""The inbox of the test service: conversations and their messages.

Every method takes the lock, so the request threads, the control API and the
automatic replies may use one Inbox at once.
"""
import copy
import threading
import time

# The default inbox: what the demo starts with and what a reset without a
# body restores. Ids are not in list order on purpose.
DEFAULT_CONVERSATIONS = [
    {"id": 12, "name": "María López", "time": "10:42", "unread": True,
     "messages": [("recruiter", "Hola María, ¿te viene bien una entrevista el jueves?"),
                  ("candidate", "Hola, ¿sigue abierta la vacante?")]},
    {"id": 7, "name": "Jorge Pérez", "time": "10:15", "unread": True,
     "messages": [("candidate", "Te envío mi CV actualizado.")]},
    {"id": 31, "name": "Lucía Fernández", "time": "09:58", "unread": False,
     "messages": [("candidate", "¡Gracias por la respuesta!"),
                  ("recruiter", "A ti, Lucía. Te escribimos la semana que viene.")]},
    {"id": 4, "name": "Andrés Gómez", "time": "Ayer", "unread": True,
     "messages": [("candidate", "¿Cuál es el horario del puesto?")]},
    {"id": 58, "name": "Sofía Martínez", "time": "Lun", "unread": False,
     "messages": [("candidate", "Perfecto, nos vemos el lunes.")]},
]


def clock_label():
    return time.strftime("%H:%M")


class Conversation:
    def __init__(self, cid, name, time_label, unread, messages, quoted=True):
        self.id = cid
        self.name = name  # None: the row has no contact element
        self.time = time_label
        self.unread = unread
        self.starred = False
        self.quoted = quoted  # preview written between « and »
        self.messages = [{"from": who, "text": text, "time": time_label} for who, text in messages]

    @property
    def preview(self):
        return self.messages[-1]["text"] if self.messages else ""

    def as_dict(self):
        return {
            "id": self.id, "name": self.name, "time": self.time, "unread": self.unread,
            "starred": self.starred, "quoted": self.quoted, "preview": self.preview,
            "messages": copy.deepcopy(self.messages),
        }


def _from_spec(spec):
    """A conversation from a control record: id, name, and either messages
    (pairs or {from, text}) or text; time, unread and quoted optional."""
    cid = int(spec["id"])
    if cid <= 0:
        raise ValueError("id must be positive")
    if "messages" in spec:
        messages = [(m["from"], m["text"]) if isinstance(m, dict) else tuple(m) for m in spec["messages"]]
    else:
        messages = [("candidate", str(spec.get("text", "")))]
    return Conversation(
        cid,
        spec.get("name", "Un candidato"),
        str(spec.get("time", clock_label())),
        bool(spec.get("unread", True)),
        messages,
        bool(spec.get("quoted", True)),
    )


class Inbox:
    def __init__(self):
        self._lock = threading.Lock()
        self._conversations = []  # list order: most recent first
        self._modified = time.time()
        self.reset()

    def reset(self, specs=None):
        fresh = [_from_spec(s) for s in (DEFAULT_CONVERSATIONS if specs is None else specs)]
        with self._lock:
            self._conversations = fresh
            self._modified = time.time()

    def modified(self):
        """When the inbox last changed, in seconds since the epoch."""
        with self._lock:
            return self._modified

    def rows(self, only_unread=False):
        with self._lock:
            return [c.as_dict() for c in self._conversations if c.unread or not only_unread]

    def unread_count(self):
        with self._lock:
            return sum(1 for c in self._conversations if c.unread)

    def get(self, cid):
        with self._lock:
            c = self._find(cid)
            return c.as_dict() if c else None

    def open(self, cid):
        """The recruiter opens a conversation: it is read from now on."""
        with self._lock:
            c = self._find(cid)
            if c and c.unread:
                c.unread = False
                self._modified = time.time()
            return c.as_dict() if c else None

    def toggle_star(self, cid):
        with self._lock:
            c = self._find(cid)
            if c:
                c.starred = not c.starred
                self._modified = time.time()
            return c is not None

    def candidate_message(self, cid, name, text, time_label=None):
        """A candidate writes: the conversation becomes unread and moves to
        the top; an unknown id starts a new conversation."""
        with self._lock:
            c = self._find(cid)
            if c is None:
                c = Conversation(cid, name or "Un candidato", "", True, [])
            else:
                self._conversations.remove(c)
                if name:
                    c.name = name
            c.time = time_label or clock_label()
            c.unread = True
            c.messages.append({"from": "candidate", "text": text, "time": c.time})
            self._conversations.insert(0, c)
            self._modified = time.time()
            return c.as_dict()

    def recruiter_reply(self, cid, text):
        with self._lock:
            c = self._find(cid)
            if c is None:
                return False
            c.time = clock_label()
            c.messages.append({"from": "recruiter", "text": text, "time": c.time})
            self._modified = time.time()
            return True

    def _find(self, cid):
        return next((c for c in self._conversations if c.id == cid), None)
