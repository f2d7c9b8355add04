"""The program under test, started inside the test's desktop."""

import itertools
import json
import subprocess
import time

from . import x11
from .control import Control, ControlError
from .paths import program
from .wait import wait_until

_run_numbers = itertools.count(1)

# A sanitized build checks for leaks at exit, which takes a while.
SHUTDOWN_GRACE = 15
_SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def sanitizer_reports(output):
    """The sanitizer reports in a program's output, from the first mark on."""
    starts = [output.find(mark) for mark in _SANITIZER_MARKS if mark in output]
    return output[min(starts):][:6000] if starts else ""


class App:
    def __init__(self, desktop, path=None, env=None):
        self.desktop = desktop
        self.process = None
        self.control = None
        # Another copy of the program (an installed one) and environment changes.
        self.path = path or program()
        self.env = dict(desktop.env, **(env or {}))

    def start(self, wait_for_main=True, extra_env=None, wrapper=()):
        """Starts the program; `extra_env` adds to its environment and
        `wrapper` is a command line that execs the program (its last
        argument), e.g. to run it in a namespace of its own."""
        if not self.path.exists():
            raise AssertionError(f"program not built: {self.path} (run scripts/build)")
        number = next(_run_numbers)
        socket_path = self.desktop.root / f"control-{number}.sock"
        env = dict(self.env, QUILLORA_TEST_CONTROL=str(socket_path), **(extra_env or {}))
        self.process = self.desktop.spawn(f"quillora-{number}", [*wrapper, str(self.path)], env=env)
        self.control = Control(socket_path)
        try:
            self.control.connect(timeout=20)
            if wait_for_main:
                self.wait_window("main")
                wait_until(lambda: self.xid("main"), 10, "the main window's X id")
        except AssertionError as error:
            raise AssertionError(f"{error}\nprogram output:\n{self.process.output()[-4000:]}")
        return self

    # Windows as the program lists them.
    def windows(self):
        return self.control.windows()[0]

    def popups(self):
        return self.control.windows()[1]

    def labels(self):
        return sorted(w["label"] for w in self.windows())

    def window(self, label):
        for entry in self.windows():
            if entry.get("label") == label:
                return entry
        return None

    def wait_window(self, label, timeout=15):
        return wait_until(lambda: self.window(label), timeout, f"window {label!r} to open")

    def xid(self, label):
        entry = self.window(label)
        return int(entry["xid"]) if entry and entry.get("xid") else None

    # Pages.
    def eval(self, label, script):
        return self.control.eval(label, script)

    def url(self, label):
        return self.control.url(label)

    def wait_url(self, label, predicate, timeout=15, what=None):
        """The window's address, once `predicate` holds for it."""
        def matching():
            url = self.url(label)
            return url if predicate(url) else None
        return wait_until(matching, timeout, what or f"the address of {label!r} to change")

    def wait_loaded(self, label, url_prefix, timeout=20):
        """Waits until the window's document is a page under `url_prefix`,
        fully loaded (asked of the document itself, so that the previous
        page, still shown while the next one loads, does not count)."""
        script = (f"document.readyState === 'complete' && location.href.startsWith({json.dumps(url_prefix)})"
                  " && location.href")
        wait_until(lambda: self.eval(label, script), timeout, f"{label!r} to load {url_prefix}")

    def wait_eval(self, label, script, timeout=10, what=None):
        """Evaluates `script` until its value is truthy; returns the value."""
        def attempt():
            try:
                return self.eval(label, script)
            except ControlError:
                return None
        return wait_until(attempt, timeout, what or f"`{script}` in {label!r}")

    def wait_eval_popup(self, index, script, timeout=10, what=None):
        """Evaluates `script` in the pop-up at `index` until its value is truthy."""
        def attempt():
            try:
                return self.control.eval_popup(index, script)
            except ControlError:
                return None
        return wait_until(attempt, timeout, what or f"`{script}` in pop-up {index}")

    def click_popup(self, index, selector):
        """A real click on an element of the pop-up at `index`."""
        xid = int(wait_until(lambda: self.popups()[index].get("xid"), 10, f"pop-up {index}'s X id"))
        x11.activate(xid)
        x, y, ratio = self.wait_eval_popup(index, self._center_script(selector),
                                           what=f"element {selector} in pop-up {index}")
        x11.click(xid, x * ratio, y * ratio)

    @staticmethod
    def _center_script(selector):
        return ("(() => { const e = document.querySelector(%s); if (!e) return null;"
                " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2, window.devicePixelRatio]; })()"
                % json.dumps(selector))

    def element_center(self, label, selector):
        """Centre of the first element matching `selector`, in window pixels
        (below the window's own strips and notices, when they show)."""
        found = self.wait_eval(label, self._center_script(selector), what=f"element {selector} in {label!r}")
        x, y, ratio = found
        left, top = self.window(label).get("page", (0, 0))
        return left + x * ratio, top + y * ratio

    def click(self, label, selector, button=1, modifiers=()):
        """A real click on a page element, through the X server."""
        xid = self.xid(label)
        x11.activate(xid)
        x, y = self.element_center(label, selector)
        x11.click(xid, x, y, button=button, modifiers=modifiers)

    def command(self, label, name, args):
        return self.control.command(label, name, args)

    def invoke_from_page(self, label, name, args, timeout=10):
        """Sends a command from the page itself through its bridge; returns
        {"ok": bool, "value"|"error": ...} once the page's promise settles."""
        key = f"__qlrE2eReply{next(_run_numbers)}"
        script = (f"(() => {{ window.{key} = null; window.__shellBridge.invoke({json.dumps(name)},"
                  f" {json.dumps(args)}).then(v => window.{key} = {{ok: true, value: v === undefined ? null : v}},"
                  f" e => window.{key} = {{ok: false, error: String(e && e.message || e)}}); return true; }})()")
        self.eval(label, script)
        return self.wait_eval(label, f"window.{key}", timeout, f"the reply to {name} in {label!r}")

    def title(self, label):
        return x11.title(self.xid(label))

    def wait_title(self, label, text, timeout=10):
        return wait_until(lambda: self.title(label) == text, timeout,
                          f"the title of {label!r} to be {text!r} (is {self.title(label)!r})")

    # Process.
    def second_start(self, args=(), timeout=10):
        """Starts the program again; returns (exit status, seconds, output)."""
        started = time.monotonic()
        done = subprocess.run([str(self.path), *args], env=self.env,
                              capture_output=True, timeout=timeout)
        elapsed = time.monotonic() - started
        return done.returncode, elapsed, (done.stdout + done.stderr).decode(errors="replace")

    def running(self):
        return self.process is not None and self.process.running()

    def wait_exit(self, timeout=10):
        """Waits for the program to end by itself; returns its exit status."""
        wait_until(lambda: not self.running(), timeout, "the program to end")
        return self.process.popen.returncode

    def stop(self):
        """Ends the program as a logging-out session would, then checks that
        a sanitized build reported nothing over its whole run."""
        if self.control:
            self.control.close()
        if self.process:
            self.process.terminate(SHUTDOWN_GRACE)
            self.process.stop()
            reports = sanitizer_reports(self.process.output())
            if reports:
                raise AssertionError(f"the sanitizers reported:\n{reports}")
