"""Drags a file from a small GTK program (drag_source_app.py) onto a point
of a window, with the real pointer, as a user drags from a file manager."""

import time
from pathlib import Path

from . import x11
from .gtk_notifications import SYSTEM_PYTHON
from .wait import wait_until

APP = Path(__file__).with_name("drag_source_app.py")
TITLE = "Origen de arrastre"


class DragSource:
    def __init__(self, desktop, file):
        self._process = desktop.spawn("drag-source", [SYSTEM_PYTHON, str(APP), TITLE, str(file)])
        self.xid = wait_until(lambda: (x11.titled(TITLE) or [None])[0], 10, "the drag source window")
        wait_until(lambda: x11.is_viewable(self.xid), 10, "the drag source to be shown")

    def drag_to(self, xid, x, y):
        """Presses on the source, moves in steps to (x, y) of window `xid`, releases."""
        x11.activate(self.xid)
        x11.point_at(self.xid, 100, 60)
        x11.mouse_down()
        try:
            start = x11.pointer_location()
            target = x11.inner_rect(xid)
            end = (target.x + x, target.y + y)
            steps = 20
            for i in range(1, steps + 1):
                x11.mouse_to(start[0] + (end[0] - start[0]) * i // steps,
                             start[1] + (end[1] - start[1]) * i // steps)
                time.sleep(0.05)
            time.sleep(0.3)  # the target answers the last motion before the drop
        finally:
            x11.mouse_up()

    def close(self):
        """Ends the source, so that the next one is the only window of its title."""
        self._process.stop()
        wait_until(lambda: not x11.titled(TITLE), 10, "the drag source window to go")
