"""The native benchmark: the release-like program against the bare
program (bench/bare.c), in interleaved rounds, each launch in its own
private X display, D-Bus session and network namespace against the test
service (bench/session.py). Prints one table of medians with their
spreads, the ratio of the two programs in this run, and the targets.
Beside the idle and re-render figures: the bare program doing the least
inbox check the program's clock asks for (bench/minimal-poll.js), the floor
that any program polling every 20 s stands on. Never fails on a figure.

  python3 bench/run.py --program BIN --bare BIN [--before BIN] [--rounds N]
                       [--idle S] [--windows N] [--quick]

--before names an earlier build of the program, measured in the same rounds
(as the program: start, memory, windows, idle, re-render) and printed in a
column of its own with its ratio to the bare program.
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
CERT = REPO / "tests" / "service" / "certs" / "localhost.pem"
ORIGIN = "https://localhost:8443"
SCREEN = "-screen 0 1600x1000x24"
TIMEOUT = 600


# The bare program with the least inbox check (bench/minimal-poll.js), called
# from its UI on the program's clock (5 s after start, then every 20 s).
MINIMAL_POLL = {"BARE_USER_SCRIPT": str(HERE / "minimal-poll.js"),
                "BARE_POLL_CALL": "window.__minimalPoll && window.__minimalPoll()"}


def launches(args):
    """(name, session kind, argv, extra environment) of every launch of one round."""
    quillora, bare = [str(args.program)], [str(args.bare), ORIGIN, str(CERT)]
    related = [str(args.bare), "--related", ORIGIN, str(CERT)]
    return [("quillora", "main", quillora, {}), ("bare", "main", bare, {}),
            ("bare-poll", "idle", bare, MINIMAL_POLL),
            ("quillora-rerender", "rerender", quillora, {}), ("bare-rerender", "rerender", bare, {}),
            ("bare-poll-rerender", "rerender", bare, MINIMAL_POLL),
            ("bare-related", "windows", related, {})] + (
        [("before", "main", [str(args.before)], {}), ("before-rerender", "rerender", [str(args.before)], {})]
        if args.before else [])


def private_network():
    return subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode == 0


def launch(kind, argv, env, args, private):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        result = Path(out.name)
    session = ["dbus-run-session", "--", "xvfb-run", "-n", str(random.randrange(200, 900)), "-a",
               "-s", SCREEN, sys.executable, str(HERE / "session.py"), "--kind", kind, "--out", str(result),
               "--idle", str(args.idle), "--windows", str(args.windows), "--", *argv]
    if private:
        script = 'ip link set lo up && ip route add default dev lo && exec "$@"'
        session = ["unshare", "--net", "--", "sh", "-c", script, "sh", *session]
    try:
        done = subprocess.run(session, capture_output=True, text=True, timeout=TIMEOUT,
                              start_new_session=True, env={**os.environ, **env, "PYTHONDONTWRITEBYTECODE": "1"})
        text = result.read_text() if result.exists() else ""
        if done.returncode != 0 or not text:
            print(f"  {kind} {' '.join(argv[:2])}: failed\n{done.stdout[-1500:]}{done.stderr[-1500:]}",
                  file=sys.stderr)
            return None
        return json.loads(text)
    except subprocess.TimeoutExpired:
        print(f"  {kind}: exceeded {TIMEOUT} s", file=sys.stderr)
        return None
    finally:
        result.unlink(missing_ok=True)


def pick(figures, path):
    value = figures
    for key in path:
        if not isinstance(value, dict) or key not in value:
            return None
        value = value[key]
    return value


class Results:
    def __init__(self):
        self.runs = {}  # launch name -> [figures]

    def add(self, name, figures):
        self.runs.setdefault(name, []).append(figures)

    def values(self, name, *path):
        return [v for v in (pick(f, path) for f in self.runs.get(name, [])) if v is not None]

    def median(self, name, *path):
        values = self.values(name, *path)
        return statistics.median(values) if values else None

    def cell(self, name, *path, scale=1.0, fmt="{:.2f}"):
        values = [v * scale for v in self.values(name, *path)]
        if not values:
            return "n/a"
        text = fmt.format(statistics.median(values))
        if len(values) > 1:
            text += f" ({fmt.format(min(values))}–{fmt.format(max(values))})"
        return text


def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b not in (None, 0) else "n/a"


def floor(r, program, bare, least):
    """The CPU of the bare program doing the least inbox check, beside its
    two ratios: to the bare program, and the program's to it."""
    cpu = {name: r.median(name, "cpu_ms", "all") for name in (program, bare, least)}
    return "; bare with the least inbox check (floor) {}, ratio to bare {}, Quillora to it {}".format(
        r.cell(least, "cpu_ms", "all", fmt="{:.0f}"), ratio(cpu[least], cpu[bare]), ratio(cpu[program], cpu[least]))


def table(r, rounds, args):
    ms = dict(fmt="{:.0f}")
    rows = []

    def row(figure, q, b, target, detail="", before=None):
        rows.append((figure, q, b, target, detail, before))

    def earlier(name, *path, **fmt):
        """The earlier build's cell and median for a figure, when measured."""
        return (r.cell(name, *path, **fmt), r.median(name, *path)) if args.before else None

    row("start → /admin loaded, s",
        (r.cell("quillora", "start_s"), r.median("quillora", "start_s")),
        (r.cell("bare", "start_s"), r.median("bare", "start_s")), "≤ 1.10×",
        before=earlier("before", "start_s"))
    row("CPU until loaded, all processes, s",
        (r.cell("quillora", "cpu_to_load_s", "all"), r.median("quillora", "cpu_to_load_s", "all")),
        (r.cell("bare", "cpu_to_load_s", "all"), r.median("bare", "cpu_to_load_s", "all")), "",
        f"web process: {r.cell('quillora', 'cpu_to_load_s', 'web')} vs {r.cell('bare', 'cpu_to_load_s', 'web')}",
        before=earlier("before", "cpu_to_load_s", "all"))
    row("PSS, main window 5 s after load, MiB",
        (r.cell("quillora", "pss_mib", "all", fmt="{:.0f}"), r.median("quillora", "pss_mib", "all")),
        (r.cell("bare", "pss_mib", "all", fmt="{:.0f}"), r.median("bare", "pss_mib", "all")), "≤ 1.05×",
        f"web process: {r.cell('quillora', 'pss_mib', 'web', fmt='{:.0f}')} vs "
        f"{r.cell('bare', 'pss_mib', 'web', fmt='{:.0f}')}", before=earlier("before", "pss_mib", "all", **ms))
    row("PSS per extra conversation window, MiB",
        (r.cell("quillora", "pss_per_window", fmt="{:.0f}"), r.median("quillora", "pss_per_window")),
        (r.cell("bare", "pss_per_window", fmt="{:.0f}"), r.median("bare", "pss_per_window")), "≤ 60 MiB",
        f"bare with related views (one web process): {r.cell('bare-related', 'pss_per_window', fmt='{:.0f}')}"
        f", ratio {ratio(r.median('quillora', 'pss_per_window'), r.median('bare-related', 'pss_per_window'))}",
        before=earlier("before", "pss_per_window", **ms))
    row("CPU over 60 s idle on /admin (1,000 rows), ms",
        (r.cell("quillora", "cpu_ms", "all", **ms), r.median("quillora", "cpu_ms", "all")),
        (r.cell("bare", "cpu_ms", "all", **ms), r.median("bare", "cpu_ms", "all")), "≤ 2.0×",
        "quillora UI {}, web {}, network {}; bare UI {}, web {}, network {}".format(
            *(r.cell(n, "cpu_ms", p, **ms) for n in ("quillora", "bare") for p in ("ui", "web", "network")))
        + floor(r, "quillora", "bare", "bare-poll")
        + ("; before UI {}, web {}, network {}".format(*(r.cell("before", "cpu_ms", p, **ms)
                                                       for p in ("ui", "web", "network"))) if args.before else ""),
        before=earlier("before", "cpu_ms", "all", **ms))
    row("same, while /admin re-renders 500 rows every 3 s, ms",
        (r.cell("quillora-rerender", "cpu_ms", "all", **ms), r.median("quillora-rerender", "cpu_ms", "all")),
        (r.cell("bare-rerender", "cpu_ms", "all", **ms), r.median("bare-rerender", "cpu_ms", "all")), "≤ 1.3×",
        "quillora UI {}, web {}, network {}".format(
            *(r.cell("quillora-rerender", "cpu_ms", p, **ms) for p in ("ui", "web", "network")))
        + floor(r, "quillora-rerender", "bare-rerender", "bare-poll-rerender"),
        before=earlier("before-rerender", "cpu_ms", "all", **ms))
    row("wake-ups over 60 s idle, all threads of all processes",
        (r.cell("quillora", "wakeups", "all", **ms), r.median("quillora", "wakeups", "all")),
        (r.cell("bare", "wakeups", "all", **ms), r.median("bare", "wakeups", "all")), "",
        "quillora UI {}, web {}, network {}; bare UI {}, web {}, network {}".format(
            *(r.cell(n, "wakeups", p, **ms) for n in ("quillora", "bare") for p in ("ui", "web", "network"))),
        before=earlier("before", "wakeups", "all", **ms))

    print(f"\nnative: medians (min–max) of {rounds} round(s) after the warm-up; idle figures over "
          f"{args.idle:g} s, scaled to 60 s; {args.windows} conversation window(s) of 300 messages")
    header = ("figure", "Quillora", "bare", "ratio", "target")
    lines = [header] + [(f, q[0], b[0], ratio(q[1], b[1]), t) for f, q, b, t, _, _ in rows]
    if args.before:
        header += ("before", "before ratio")
        lines = [header] + [line + ((e[0], ratio(e[1], b[1])) if e else ("", ""))
                            for line, (_, _, b, _, _, e) in zip(lines[1:], rows)]
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for n, line in enumerate(lines):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(line)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    print()
    for f, _, _, _, detail, _ in rows:
        if detail:
            print(f"  {f}: {detail}")
    for name in ("quillora", "bare", "bare-poll", "quillora-rerender"):
        threads = {}
        for figures in r.runs.get(name, []):
            for key, value in (figures.get("thread_wakeups") or {}).items():
                threads.setdefault(key, []).append(value * 60 / args.idle)
        top = sorted(((statistics.median(v), k) for k, v in threads.items()), reverse=True)[:8]
        if top:
            print(f"  wake-ups per 60 s by thread, {name}: " + ", ".join(f"{k} {v:.0f}" for v, k in top))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, type=Path, help="the release-like program")
    parser.add_argument("--bare", required=True, type=Path, help="the bare program")
    parser.add_argument("--before", type=Path, help="an earlier build of the program, measured beside it")
    parser.add_argument("--rounds", type=int, default=5, help="measured rounds after the warm-up")
    parser.add_argument("--idle", type=float, help="seconds of each idle measurement (default 60)")
    parser.add_argument("--windows", type=int, default=3, help="conversation windows opened")
    parser.add_argument("--no-warm-up", action="store_true")
    parser.add_argument("--quick", action="store_true", help="a smoke run: 1 round, no warm-up, 1 window, 10 s idle unless --idle")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.windows, args.no_warm_up = 1, 1, True
        args.idle = args.idle or 10.0
    args.idle = args.idle or 60.0
    if args.before and not os.access(args.before, os.X_OK):
        # scripts/bench runs from the repository's top, so a relative path is read from there
        parser.error(f"--before {args.before}: no program there (from {Path.cwd()})")
    private = private_network()
    if not private:
        print("note: no private network namespace; the service uses this machine's port 8443")
    plan = launches(args)
    results = Results()
    started = time.monotonic()
    rounds = ([0] if not args.no_warm_up else []) + list(range(1, args.rounds + 1))
    for number in rounds:
        order = plan[number % len(plan):] + plan[:number % len(plan)]  # rotated each round
        label = "warm-up" if number == 0 else f"round {number}/{args.rounds}"
        print(f"{label}: {', '.join(name for name, _, _, _ in order)}", flush=True)
        for name, kind, argv, env in order:
            figures = launch(kind, argv, env, args, private)
            if figures is not None and number > 0:
                results.add(name, figures)
    print(f"took {time.monotonic() - started:.0f} s")
    table(results, args.rounds, args)


if __name__ == "__main__":
    main()
