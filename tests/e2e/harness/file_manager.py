"""The harness's side of the file manager stand-in (file_manager_server.py):
starts it and reads the items it was asked to show."""

import json
from pathlib import Path

from .gtk_notifications import SYSTEM_PYTHON
from .wait import wait_until

SERVER = Path(__file__).with_name("file_manager_server.py")


class FileManager:
    def __init__(self, desktop):
        self._log = desktop.root / "file-manager.jsonl"
        desktop.spawn("file-manager", [SYSTEM_PYTHON, str(SERVER), str(self._log)])
        wait_until(lambda: any("owned" in e for e in self._events()), 10,
                   "the file manager stand-in to own its name")

    def _events(self):
        try:
            lines = self._log.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in lines if line.strip()]

    def shown_items(self):
        """The URIs of every ShowItems call, in order."""
        return [uri for e in self._events() if e.get("method") == "ShowItems" for uri in e["uris"]]
