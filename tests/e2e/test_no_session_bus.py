"""Without a D-Bus session bus the single-instance guard cannot hand a later
start over; the profile lock keeps a second copy off the running one's
profile."""

from harness import x11
from harness.base import E2ETest
from harness.start_failure import failed_start
from harness.wait import stays

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

MESSAGE = ("no se pudo abrir Quillora: Quillora ya está abierta con este perfil. Usa la ventana que "
           "ya está abierta o ciérrala antes de volver a abrir Quillora.")


class TestNoSessionBus(E2ETest):
    def test_second_start_exits_with_the_message_and_the_first_keeps_its_window(self):
        no_bus = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.desktop.root}/no-bus"}
        first = self.start_app(env=no_bus)
        main = first.xid("main")
        windows_before = x11.client_list_with(main)

        # Started from a menu, nobody reads standard error: a dialog tells why.
        status, stderr, dialog = failed_start(dict(self.desktop.env, **no_bus))
        self.assertNotEqual(status, 0)
        self.assertIn(MESSAGE, stderr.splitlines())
        self.assertEqual(dialog, "No se pudo abrir Quillora\n" + MESSAGE[len("no se pudo abrir Quillora: "):])
        stays(lambda: first.running() and first.window("main"), 2, "the first copy and its window")
        self.assertEqual(x11.client_list(), windows_before)

        # Once the first copy ends, the profile is free again.
        x11.close(main)
        self.assertEqual(first.wait_exit(10), 0)
        again = self.start_app(env=no_bus)
        self.assertTrue(again.window("main"))
