"""A stand-in for the desktop's file manager: owns
org.freedesktop.FileManager1 on the test's private session bus and records
every ShowItems call, one JSON line each in LOG_FILE, without showing
anything.

  /usr/bin/python3 file_manager_server.py LOG_FILE   (Debian's GLib bindings)
"""

import json
import sys

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.FileManager1"
PATH = "/org/freedesktop/FileManager1"
XML = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>
"""


def main():
    log = open(sys.argv[1], "a", encoding="utf-8")

    def record(entry):
        log.write(json.dumps(entry, ensure_ascii=False) + "\n")
        log.flush()

    def on_call(_connection, _sender, _path, _interface, method, params, invocation):
        uris, _startup_id = params.unpack()
        record({"method": method, "uris": uris})
        invocation.return_value(None)

    node = Gio.DBusNodeInfo.new_for_xml(XML)
    loop = GLib.MainLoop()

    def on_bus(connection, _name):
        connection.register_object(PATH, node.interfaces[0], on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                     lambda *_: record({"owned": BUS_NAME}), lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
