"""The test builds' control socket is the user's alone: mode 0600 in a
folder that only the user may enter, connections of other users refused,
and whatever else sits at its path left as it is."""

import os
import stat
import subprocess

from harness.base import E2ETest
from harness.paths import program
from harness.wait import wait_until

# A process of another user that gets past file modes (CAP_DAC_OVERRIDE)
# connects and asks for the window list; prints the answer, or "closed".
OTHER_USER = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
              "--inh-caps=+dac_override", "--ambient-caps=+dac_override", "python3", "-c",
              "import socket, sys\n"
              "s = socket.socket(socket.AF_UNIX)\n"
              "s.settimeout(5)\n"
              "s.connect(sys.argv[1])\n"
              "try:\n"
              "    s.sendall(b'{\"op\": \"windows\"}\\n')\n"
              "    print(s.recv(65536).decode() or 'closed')\n"
              "except (BrokenPipeError, ConnectionResetError):\n"
              "    print('closed')\n"]


class TestControlSocket(E2ETest):
    def start_with_control_at(self, path):
        """The program with its control socket asked at `path`; returns it."""
        env = dict(self.desktop.env, QUILLORA_TEST_CONTROL=str(path))
        return self.desktop.spawn("quillora-refused", [str(program())], env=env)

    def test_the_socket_is_the_users_alone_and_refuses_other_users(self):
        app = self.start_app()
        socket_path = app.control.path
        mode = os.stat(socket_path).st_mode
        self.assertTrue(stat.S_ISSOCK(mode))
        self.assertEqual(stat.S_IMODE(mode), 0o600)

        other = subprocess.run(OTHER_USER + [socket_path], capture_output=True, text=True, timeout=20)
        self.assertEqual(other.returncode, 0, other.stderr)
        self.assertEqual(other.stdout.strip(), "closed", "another user's connection was answered")
        wait_until(lambda: "refused a connection of another user" in app.process.output(), 5,
                   "the refusal in the program's output")
        self.assertEqual(app.labels(), ["main"])  # the user's own connection still works

    def test_a_file_at_the_path_is_left_and_no_socket_is_made(self):
        path = self.desktop.root / "control.sock"
        path.write_text("somebody's file", encoding="utf-8")
        process = self.start_with_control_at(path)
        wait_until(lambda: "exists and is not a socket" in process.output(), 20, "the refusal")
        self.assertEqual(path.read_text(encoding="utf-8"), "somebody's file")

    def test_a_folder_others_may_enter_gets_no_socket(self):
        folder = self.desktop.root / "open"
        folder.mkdir(mode=0o755)
        folder.chmod(0o755)
        process = self.start_with_control_at(folder / "control.sock")
        wait_until(lambda: "mode 0700" in process.output(), 20, "the refusal")
        self.assertEqual(list(folder.iterdir()), [])
