"""Runs every end-to-end test, each in a fresh private session:

  unshare --net (when allowed: a private loopback, so port 8443 is the test's own)
  dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" python3 -m harness.session ID

and writes "PASSED FAILED" into the result file.

  python3 tests/e2e/harness/runner.py --result FILE [NAME_FILTER...]
"""

import argparse
import random
import re
import subprocess
import sys
import time
import unittest
from pathlib import Path

E2E = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(E2E))

from harness.paths import LOG_DIR  # noqa: E402
from harness.session import DESKTOP_UNAVAILABLE  # noqa: E402

SCREEN = "-screen 0 1600x1000x24"
TEST_TIMEOUT = 300


def tests():
    suite = unittest.defaultTestLoader.discover(str(E2E), pattern="test_*.py", top_level_dir=str(E2E))
    found = []

    def walk(item):
        if isinstance(item, unittest.TestSuite):
            for child in item:
                walk(child)
        else:
            found.append(item)
    walk(suite)
    return found


def test_ids():
    return [test.id() for test in tests()]


def private_network_available():
    try:
        return subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode == 0
    except FileNotFoundError:
        return False


def command(test_id, private_network, xvfb_log):
    # Display numbers from a random base, away from the :99 that other
    # programs on this machine start at, and from the display the previous
    # test is still shutting down.
    first_display = str(random.randrange(200, 900))
    session = ["dbus-run-session", "--", "xvfb-run", "-n", first_display, "-a", "-e", str(xvfb_log),
               "-s", SCREEN,
               sys.executable, "-m", "harness.session", test_id]
    if not private_network:
        return session
    script = 'ip link set lo up && ip route add default dev lo && exec "$@"'
    return ["unshare", "--net", "--", "sh", "-c", script, "sh", *session]


def run_one(test_id, private_network):
    """Runs the test; when its desktop itself did not come up, once more."""
    ok, seconds, log, status = _run_session(test_id, private_network)
    if status == DESKTOP_UNAVAILABLE:
        print(f"note: the desktop of {test_id} did not start; running it again", flush=True)
        ok, seconds, log, status = _run_session(test_id, private_network)
    return ok, seconds, log


def _run_session(test_id, private_network):
    log = LOG_DIR / (re.sub(r"[^\w.-]", "_", test_id) + ".log")
    xvfb_log = log.with_suffix(".xvfb.log")
    xvfb_log.unlink(missing_ok=True)
    started = time.monotonic()
    with open(log, "wb") as out:
        try:
            status = subprocess.run(command(test_id, private_network, xvfb_log), cwd=E2E, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=TEST_TIMEOUT,
                                    start_new_session=True).returncode
        except subprocess.TimeoutExpired:
            out.write(f"\n{test_id}: exceeded {TEST_TIMEOUT} s\n".encode())
            status = -1
    return status == 0, time.monotonic() - started, log, status


def failure_summary(log):
    text = log.read_text(errors="replace")
    summary = re.sub(r"===== logs of.*?===== end of logs\n", "", text, flags=re.S)
    lines = [line for line in summary.splitlines() if line.strip() and "dbus-daemon[" not in line]
    return "\n".join(lines)[-2500:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--result", required=True)
    parser.add_argument("filters", nargs="*", help="run only tests whose id contains one of these")
    args = parser.parse_args()

    LOG_DIR.mkdir(parents=True, exist_ok=True)
    ids = [i for i in test_ids() if not args.filters or any(f in i for f in args.filters)]
    private_network = private_network_available()
    if not private_network:
        print("note: no private network namespace; tests use the machine's port 8443")
    passed = failed = 0
    for test_id in ids:
        ok, seconds, log = run_one(test_id, private_network)
        if ok:
            passed += 1
            print(f"ok    {test_id} ({seconds:.1f} s)", flush=True)
        else:
            failed += 1
            print(f"FAIL  {test_id} ({seconds:.1f} s) log: {log}\n{failure_summary(log)}\n", flush=True)
    if not ids:
        failed += 1
        print("no end-to-end test matched")
    Path(args.result).write_text(f"{passed} {failed}\n")
    print(f"e2e: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
