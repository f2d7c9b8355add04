"""A small GTK program whose window offers one file for dragging, as a file
manager would: a drag from anywhere in it carries the file's URI
(text/uri-list).

  /usr/bin/python3 drag_source_app.py TITLE FILE   (Debian's GTK bindings)
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    title, path = sys.argv[1], sys.argv[2]
    uri = GLib.filename_to_uri(path, None)
    window = Gtk.Window(title=title)
    window.set_default_size(200, 120)
    window.move(0, 0)
    label = Gtk.EventBox()
    label.add(Gtk.Label(label="Arrastrar"))
    label.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    label.drag_source_add_uri_targets()
    label.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris([uri]))
    window.add(label)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
