"""A fresh desktop for one test inside the private X display and D-Bus
session: a temporary HOME with its XDG folders and Downloads folder, a window
manager, a notification daemon, and a system URL handler that records every
address (and file) handed to it."""

import html
import json
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

from .notifications import NotificationLog
from .processes import Process
from .wait import wait_until

# "about" too: a script's request for an empty window is handed to the system.
class DesktopUnavailable(AssertionError):
    """The display, window manager or notification daemon did not start."""


# The rest: schemes that must never reach the system, recorded if they do.
URL_SCHEMES = ("http", "https", "mailto", "tel", "about", "sms", "whatsapp", "smb", "search-ms")
# Files handed to the system: the service's test download, and a folder;
# and a Windows program, recorded if it ever is.
FILE_TYPES = ("application/pdf", "inode/directory", "application/x-ms-dos-executable",
              "application/x-msdownload")


class Desktop:
    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="qlr-e2e-"))
        self.home = self.root / "home"
        self.data = self.home / ".local" / "share"
        self.config = self.home / ".config"
        self.cache = self.home / ".cache"
        self.runtime = self.root / "runtime"
        self.downloads = self.home / "Descargas"
        self.urls_file = self.root / "handed-urls.txt"
        for folder in (self.data / "applications", self.config, self.cache, self.downloads):
            folder.mkdir(parents=True)
        self.runtime.mkdir(mode=0o700)
        self.env = self._environment()
        self._write_user_dirs()
        self._register_url_recorder()
        self._processes = []
        self.notifications = None

    def _environment(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "QUILLORA_"))}
        # The one switch of the program's test hooks that a whole layer sets.
        if "QUILLORA_TEST_NO_SPELLING" in os.environ:
            env["QUILLORA_TEST_NO_SPELLING"] = os.environ["QUILLORA_TEST_NO_SPELLING"]
        env.update(
            HOME=str(self.home),
            XDG_DATA_HOME=str(self.data),
            XDG_CONFIG_HOME=str(self.config),
            XDG_CACHE_HOME=str(self.cache),
            XDG_RUNTIME_DIR=str(self.runtime),
            NO_AT_BRIDGE="1",
            LANG="C.UTF-8",
        )
        return env

    def _write_user_dirs(self):
        (self.config / "user-dirs.dirs").write_text(
            'XDG_DOWNLOAD_DIR="$HOME/Descargas"\n', encoding="utf-8")

    def _register_url_recorder(self):
        recorder = self.root / "record-url.sh"
        recorder.write_text(
            "#!/bin/sh\n"
            f"printf '%s\\n' \"$1\" >> '{self.urls_file}'\n", encoding="utf-8")
        recorder.chmod(0o755)
        types = [f"x-scheme-handler/{s}" for s in URL_SCHEMES] + list(FILE_TYPES)
        mime = "".join(f"{t};" for t in types)
        (self.data / "applications" / "qlr-url-recorder.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=URL recorder\nNoDisplay=true\n"
            f"Exec={recorder} %u\nMimeType={mime}\n", encoding="utf-8")
        defaults = "".join(f"{t}=qlr-url-recorder.desktop\n" for t in types)
        (self.config / "mimeapps.list").write_text(
            "[Default Applications]\n" + defaults, encoding="utf-8")

    def start(self):
        """Window manager, notification daemon and the Notify recorder."""
        try:
            wait_until(self._display_answers, 10, f"the X display {self.env.get('DISPLAY')} to answer")
            self.notifications = NotificationLog(self.env, self.root / "notify-calls.log")
            self.spawn("openbox", ["openbox", "--sm-disable"])
            wait_until(self._window_manager_ready, 10, "the window manager to start")
            self.spawn("dunst", ["dunst", "-conf", "/dev/null"])
            wait_until(self._notification_daemon_ready, 10, "the notification daemon to start")
        except AssertionError as error:
            raise DesktopUnavailable(str(error)) from error
        return self

    def restart_notification_daemon(self, config_text):
        """Runs the notification daemon again with the given configuration."""
        for process in self._processes:
            if process.name == "dunst":
                process.stop()
        wait_until(lambda: not self._notification_daemon_ready(), 10, "the notification daemon to end")
        config = self.root / "dunstrc"
        config.write_text(config_text, encoding="utf-8")
        self.spawn("dunst", ["dunst", "-conf", str(config)])
        wait_until(self._notification_daemon_ready, 10, "the notification daemon to start again")

    def shown_notifications(self):
        """The text of each notification the daemon has shown, as it renders
        it (its markup read), after closing them all: newest first."""
        def dunstctl(*args):
            return subprocess.run(["dunstctl", *args], capture_output=True, text=True,
                                  env=self.env, check=True).stdout
        dunstctl("close-all")
        history = json.loads(dunstctl("history"))["data"][0]
        return [html.unescape(re.sub(r"<[^>]*>", "", entry["message"]["data"])) for entry in history]

    def spawn(self, name, argv, env=None, cwd=None):
        process = Process(name, argv, env or self.env, self.root / f"{name}.log", cwd=cwd)
        self._processes.append(process)
        return process

    def _display_answers(self):
        return subprocess.run(["xdpyinfo"], capture_output=True, env=self.env).returncode == 0

    def _window_manager_ready(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True, env=self.env).stdout
        return "window id" in out

    def _notification_daemon_ready(self):
        out = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
             "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"],
            capture_output=True, text=True, env=self.env).stdout
        return "true" in out

    def handed_urls(self):
        """Every address the system URL handler received, in order."""
        try:
            return self.urls_file.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []

    def logs(self):
        """The logs of everything started here, for a failure report."""
        parts = []
        for log in sorted(self.root.glob("*.log")):
            text = log.read_text(errors="replace").strip()
            if text:
                parts.append(f"--- {log.name}\n{text[-6000:]}")
        return "\n".join(parts)

    def stop(self):
        for process in reversed(self._processes):
            process.stop()
        if self.notifications:
            self.notifications.stop()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
