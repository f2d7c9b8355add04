"""A stand-in for logind on a private system bus: it owns
org.freedesktop.login1 and, when asked over the test interface below, sends
the Manager's PrepareForSleep(true) and then PrepareForSleep(false), as the
real one does around a suspend.

  /usr/bin/python3 fake_logind_server.py BUS_ADDRESS READY_FILE   (Debian's GLib bindings)
"""

import sys

from gi.repository import Gio, GLib

BUS_NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
XML = """
<node>
  <interface name="quillora.e2e.Sleep">
    <method name="SleepAndWake"/>
  </interface>
</node>
"""


def main():
    address, ready_file = sys.argv[1], sys.argv[2]
    loop = GLib.MainLoop()
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)

    def prepare_for_sleep(going):
        connection.emit_signal(None, PATH, "org.freedesktop.login1.Manager", "PrepareForSleep",
                               GLib.Variant("(b)", (going,)))

    def on_call(_connection, _sender, _path, _interface, _method, _params, invocation):
        prepare_for_sleep(True)
        prepare_for_sleep(False)
        invocation.return_value(None)

    connection.register_object(PATH, node.interfaces[0], on_call, None, None)

    def on_acquired(*_):
        with open(ready_file, "w", encoding="utf-8") as ready:
            ready.write("owned\n")

    Gio.bus_own_name_on_connection(connection, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_acquired,
                                   lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
