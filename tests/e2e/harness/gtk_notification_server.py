"""A stand-in for the desktop that owns org.gtk.Notifications (GNOME's path
for GLib applications), on the test's private session bus.

Like that desktop it accepts a notification only from an application whose
desktop entry `<application id>.desktop` it finds on XDG_DATA_HOME and
XDG_DATA_DIRS, and refuses the others with an error that the sender never
sees. A click is asked for over the test interface below; like the desktop,
it then runs the notification's default action (or the action of the
button with a given label) with its target, or activates the application
when there is none. A notification added again under its id replaces the
shown one; one removed is recorded too.

Every event is one JSON line in LOG_FILE.

  /usr/bin/python3 gtk_notification_server.py LOG_FILE   (Debian's GLib bindings)
"""

import json
import sys

from gi.repository import Gio, GLib

BUS_NAME = "org.gtk.Notifications"
PATH = "/org/gtk/Notifications"
XML = """
<node>
  <interface name="org.gtk.Notifications">
    <method name="AddNotification">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
    </method>
    <method name="RemoveNotification">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
  <interface name="quillora.e2e.NotificationClicks">
    <method name="Click">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
    </method>
    <method name="ClickButton">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
    </method>
  </interface>
</node>
"""


class Server:
    def __init__(self, log_path):
        self.log = open(log_path, "a", encoding="utf-8")
        self.shown = {}  # (app id, notification id) -> its record

    def record(self, entry):
        self.log.write(json.dumps(entry, ensure_ascii=False) + "\n")
        self.log.flush()

    def on_call(self, connection, _sender, _path, interface, method, params, invocation):
        args = params.unpack()
        if method == "AddNotification":
            self.add(args[0], args[1], params.get_child_value(2), invocation)
        elif method == "RemoveNotification":
            self.shown.pop(tuple(args), None)
            self.record({"removed": args[0], "id": args[1]})
            invocation.return_value(None)
        elif method == "Click":
            self.click(connection, *args, None, invocation)
        elif method == "ClickButton":
            self.click(connection, *args, invocation)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", f"{interface}.{method}")

    def add(self, app_id, notification_id, notification, invocation):
        try:
            # Like the desktop's lookup, this also wants the entry's program on PATH.
            known = Gio.DesktopAppInfo.new(app_id + ".desktop") is not None
        except TypeError:  # the bindings' way of saying the constructor gave NULL
            known = False
        if not known:
            self.record({"refused": app_id, "id": notification_id})
            invocation.return_dbus_error("org.gtk.Notifications.InvalidApp",
                                         f'The app by ID "{app_id}" could not be found')
            return
        fields = notification.unpack()
        buttons = [{"label": b["label"], "action": b["action"], "target": b.get("target")}
                   for b in fields.get("buttons", [])]
        entry = {"app_id": app_id, "id": notification_id,
                 "title": fields.get("title", ""), "body": fields.get("body", ""),
                 "default_action": fields.get("default-action"),
                 "default_target": fields.get("default-action-target"), "buttons": buttons}
        self.shown[(app_id, notification_id)] = notification
        self.record(entry)
        invocation.return_value(None)

    @staticmethod
    def action_of(notification, button_label):
        """(detailed action, target variant or None) of the default action or a button."""
        if button_label is None:
            action = notification.lookup_value("default-action", None)
            return (action.get_string() if action else None,
                    notification.lookup_value("default-action-target", None))
        buttons = notification.lookup_value("buttons", None)
        for i in range(buttons.n_children() if buttons else 0):
            button = buttons.get_child_value(i)
            if button.lookup_value("label", None).get_string() == button_label:
                return button.lookup_value("action", None).get_string(), button.lookup_value("target", None)
        return None, None

    def click(self, connection, app_id, notification_id, button_label, invocation):
        notification = self.shown.get((app_id, notification_id))
        if notification is None:
            invocation.return_dbus_error("quillora.e2e.Error.NoSuchNotification", notification_id)
            return
        path = "/" + app_id.replace(".", "/").replace("-", "_")
        platform_data = GLib.Variant("a{sv}", {})
        action, target = self.action_of(notification, button_label)
        if button_label is not None and action is None:
            invocation.return_dbus_error("quillora.e2e.Error.NoSuchButton", button_label)
            return
        if action and action.startswith("app."):
            targets = [target] if target is not None else []
            method = "ActivateAction"
            params = GLib.Variant("(sava{sv})", (action[len("app."):], targets, {}))
        else:
            method = "Activate"
            params = GLib.Variant.new_tuple(platform_data)
        connection.call_sync(app_id, path, "org.freedesktop.Application", method, params, None,
                             Gio.DBusCallFlags.NONE, 5000, None)
        # Like the desktop, a clicked notification goes away.
        self.shown.pop((app_id, notification_id), None)
        self.record({"clicked": app_id, "id": notification_id, "method": method,
                     "button": button_label})
        invocation.return_value(None)


def main():
    server = Server(sys.argv[1])
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(XML)

    def on_bus(connection, _name):
        for interface in node.interfaces:
            connection.register_object(PATH, interface, server.on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                     lambda *_: server.record({"owned": BUS_NAME}), lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
