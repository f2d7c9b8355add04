"""The native benchmark: the release-like program against the bare
program (bench/bare.c), in interleaved rounds, each launch in its own
private X display, D-Bus session and network namespace against the test
service (bench/session.py). Never fails on a figure.

Idle cost is measured against a floor: the bare program doing the least
inbox check the program's clock asks for (bench/minimal-poll.js), what any
program polling every 20 s stands on. Idle runs on both kinds of service:
one that answers an unchanged list 304 (ETag, Last-Modified) and one
without validators that sends the whole list each poll; each has its own
floor, and so has the re-rendering list. The bare program does not poll,
so its one idle figure serves both.

Prints one table of medians with their spreads:
  figure | Quillora | bare | floor | ratio | to bare | target
where ratio is the program's to the floor where the row has one, else to
the bare program, and a target is to the bare program unless it names the
floor. Then the idle figures per process kind and the busiest threads of
each program beside its floor's.

  python3 bench/run.py --program BIN --bare BIN [--before BIN] [--rounds N]
                       [--idle S] [--windows N] [--quick]

--before names an earlier build of the program, measured in the same rounds
(as the program: start, memory, windows, idle on both services, re-render)
and printed in columns of its own, its ratio taken as the program's.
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
from typing import NamedTuple

HERE = Path(__file__).resolve().parent
REPO = HERE.parent
CERT = REPO / "tests" / "service" / "certs" / "localhost.pem"
ORIGIN = "https://localhost:8443"
SCREEN = "-screen 0 1600x1000x24"
TIMEOUT = 600
POLL_PERIOD_S = 20  # the program's inbox clock, and the floor's


# The bare program with the least inbox check (bench/minimal-poll.js), called
# from its UI on the program's clock (5 s after start, then every 20 s).
MINIMAL_POLL = {"BARE_USER_SCRIPT": str(HERE / "minimal-poll.js"),
                "BARE_POLL_CALL": "window.__minimalPoll && window.__minimalPoll()"}


class Launch(NamedTuple):
    name: str
    kind: str  # bench/session.py's --kind
    argv: list
    env: dict = {}  # added to this environment
    validators: bool = True  # False: the service sends the list without validators


def launches(args):
    """Every launch of one round. The bare program itself does not poll, so
    its idle figure holds for either service."""
    quillora, bare = [str(args.program)], [str(args.bare), ORIGIN, str(CERT)]
    related = [str(args.bare), "--related", ORIGIN, str(CERT)]
    plan = [Launch("quillora", "main", quillora), Launch("bare", "main", bare),
            Launch("bare-poll", "idle", bare, MINIMAL_POLL),
            Launch("quillora-novalid", "idle", quillora, validators=False),
            Launch("bare-poll-novalid", "idle", bare, MINIMAL_POLL, validators=False),
            Launch("quillora-rerender", "rerender", quillora), Launch("bare-rerender", "rerender", bare),
            Launch("bare-poll-rerender", "rerender", bare, MINIMAL_POLL),
            Launch("bare-related", "windows", related),
            # The floor drawn as the program draws without a GPU.
            Launch("bare-poll-no-compositing", "idle", bare, {**MINIMAL_POLL, "BARE_NO_COMPOSITING": "1"})]
    if args.before:
        before = [str(args.before)]
        plan += [Launch("before", "main", before), Launch("before-novalid", "idle", before, validators=False),
                 Launch("before-rerender", "rerender", before)]
    return plan


def private_network():
    return subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode == 0


def launch(one, args, private):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        result = Path(out.name)
    session = ["dbus-run-session", "--", "xvfb-run", "-n", str(random.randrange(200, 900)), "-a",
               "-s", SCREEN, sys.executable, str(HERE / "session.py"), "--kind", one.kind, "--out", str(result),
               "--idle", str(args.idle), "--windows", str(args.windows),
               *([] if one.validators else ["--no-validators"]), "--", *one.argv]
    if private:
        script = 'ip link set lo up && ip route add default dev lo && exec "$@"'
        session = ["unshare", "--net", "--", "sh", "-c", script, "sh", *session]
    try:
        done = subprocess.run(session, capture_output=True, text=True, timeout=TIMEOUT,
                              start_new_session=True, env={**os.environ, **one.env, "PYTHONDONTWRITEBYTECODE": "1"})
        text = result.read_text() if result.exists() else ""
        if done.returncode != 0 or not text:
            print(f"  {one.name}: failed\n{done.stdout[-1500:]}{done.stderr[-1500:]}",
                  file=sys.stderr)
            return None
        return json.loads(text)
    except subprocess.TimeoutExpired:
        print(f"  {one.name}: exceeded {TIMEOUT} s", file=sys.stderr)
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


# The floors: the bare program doing the least inbox check, against the
# service each idle figure is measured on.
FLOORS = ("bare-poll", "bare-poll-novalid", "bare-poll-rerender")


def table(r, rounds, args):
    rows = []  # (cells, detail)

    def row(figure, path, target, program="quillora", bare="bare", floor=None, before="before",
            fmt="{:.2f}", detail=""):
        """One figure of the program, the bare program, the floor when the
        figure has one, and the earlier build. The headline ratio is to the
        floor where there is one, else to the bare program; the earlier
        build's is taken the same way."""
        def median(name):
            return r.median(name, *path) if name else None

        base = floor or bare
        cells = [figure, r.cell(program, *path, fmt=fmt), r.cell(bare, *path, fmt=fmt),
                 r.cell(floor, *path, fmt=fmt) if floor else "", ratio(median(program), median(base)),
                 ratio(median(program), median(bare)) if floor else "", target]
        if args.before:
            cells += [r.cell(before, *path, fmt=fmt), ratio(median(before), median(base))]
        rows.append((cells, detail))

    def roles(measure, *names):
        """Per process kind: "label UI n, web n, network n; ..." for (label, launch)."""
        return "; ".join(f"{label} " + ", ".join(f"{kind} {r.cell(name, measure, key, fmt='{:.0f}')}"
                                                 for kind, key in (("UI", "ui"), ("web", "web"),
                                                                   ("network", "network")))
                         for label, name in names)

    def earlier(*names):
        return names if args.before else ()

    ms = "{:.0f}"
    row("start → /admin loaded, s", ("start_s",), "≤ 1.10×")
    row("CPU until loaded, all processes, s", ("cpu_to_load_s", "all"), "≤ 1.15×",
        detail=f"web process: {r.cell('quillora', 'cpu_to_load_s', 'web')} vs "
               f"{r.cell('bare', 'cpu_to_load_s', 'web')}")
    row("PSS, main window 5 s after load, MiB", ("pss_mib", "all"), "≤ 1.05×", fmt=ms,
        detail=f"web process: {r.cell('quillora', 'pss_mib', 'web', fmt=ms)} vs "
               f"{r.cell('bare', 'pss_mib', 'web', fmt=ms)}")
    row("PSS per extra conversation window, MiB", ("pss_per_window",), "≤ 50 MiB", fmt=ms,
        detail=f"bare with related views (one web process): {r.cell('bare-related', 'pss_per_window', fmt=ms)}"
               f", ratio {ratio(r.median('quillora', 'pss_per_window'), r.median('bare-related', 'pss_per_window'))}")
    def idle(measure, figure, target):
        """An idle figure on a service with validators, then on one without."""
        row(figure, (measure, "all"), target, floor="bare-poll", fmt=ms,
            detail=roles(measure, ("quillora", "quillora"), ("bare", "bare"), ("floor", "bare-poll"),
                         *earlier(("before", "before"))))
        row("same, service without validators (200 each poll)", (measure, "all"), target,
            program="quillora-novalid", floor="bare-poll-novalid", before="before-novalid", fmt=ms,
            detail=roles(measure, ("quillora", "quillora-novalid"), ("floor", "bare-poll-novalid"),
                         *earlier(("before", "before-novalid"))))

    idle("cpu_ms", "CPU over 60 s idle on /admin (1,000 rows), ms", "≤ 1.3× floor")
    row("same, while /admin re-renders 500 rows every 3 s, ms", ("cpu_ms", "all"), "≤ 1.3×",
        program="quillora-rerender", bare="bare-rerender", floor="bare-poll-rerender", before="before-rerender",
        fmt=ms,
        detail=roles("cpu_ms", ("quillora", "quillora-rerender"), ("bare", "bare-rerender"),
                     ("floor", "bare-poll-rerender"), *earlier(("before", "before-rerender"))))
    idle("wakeups", "wake-ups over 60 s idle, all threads of all processes", "≤ 1.5× floor")

    print(f"\nnative: medians (min–max) of {rounds} round(s) after the warm-up; idle figures over "
          f"{args.idle:g} s, scaled to 60 s; {args.windows} conversation window(s) of 300 messages")
    print("floor: the bare program doing the least inbox check (bench/minimal-poll.js), on the same service")
    print("ratio: Quillora's to the floor where the row has one, else to bare; a target is to bare unless "
          "it names the floor" + ("; before ratio: the earlier build's, taken the same way" if args.before else ""))
    header = ["figure", "Quillora", "bare", "floor", "ratio", "to bare", "target"]
    if args.before:
        header += ["before", "before ratio"]
    lines = [header] + [cells for cells, _ in rows]
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for n, line in enumerate(lines):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(line)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    print()
    for cells, detail in rows:
        if detail:
            print(f"  {cells[0]}: {detail}")
    # Without a GPU the program draws without accelerated compositing; the
    # bare program draws with it unless told. The floor drawn the same way:
    print("  floor drawn without accelerated compositing (as the program draws without a GPU): "
          f"CPU {r.cell('bare-poll-no-compositing', 'cpu_ms', 'all', fmt=ms)} ms, wake-ups "
          f"{r.cell('bare-poll-no-compositing', 'wakeups', 'all', fmt=ms)}, PSS "
          f"{r.cell('bare-poll-no-compositing', 'pss_mib', 'all', fmt=ms)} MiB; Quillora to it: CPU "
          f"{ratio(r.median('quillora', 'cpu_ms', 'all'), r.median('bare-poll-no-compositing', 'cpu_ms', 'all'))}, "
          f"wake-ups {ratio(r.median('quillora', 'wakeups', 'all'), r.median('bare-poll-no-compositing', 'wakeups', 'all'))}, "
          f"PSS {ratio(r.median('quillora', 'pss_mib', 'all'), r.median('bare-poll-no-compositing', 'pss_mib', 'all'))}")
    # Each program's threads beside its floor's.
    for name in ("quillora", "bare-poll", "bare-poll-no-compositing", "quillora-novalid", "bare-poll-novalid", "bare",
                 "quillora-rerender"):
        threads = {}
        for figures in r.runs.get(name, []):
            for key, value in (figures.get("thread_wakeups") or {}).items():
                threads.setdefault(key, []).append(value * 60 / args.idle)
        top = sorted(((statistics.median(v), k) for k, v in threads.items()), reverse=True)[:8]
        label = f"{name} (floor)" if name in FLOORS else name
        if top:
            print(f"  wake-ups per 60 s by thread, {label}: " + ", ".join(f"{k} {v:.0f}" for v, k in top))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, type=Path, help="the release-like program")
    parser.add_argument("--bare", required=True, type=Path, help="the bare program")
    parser.add_argument("--before", type=Path, help="an earlier build of the program, measured beside it")
    parser.add_argument("--rounds", type=int, default=5, help="measured rounds after the warm-up")
    parser.add_argument("--idle", type=float, help="seconds of each idle measurement (default 60; "
                        f"a multiple of the {POLL_PERIOD_S} s poll clock)")
    parser.add_argument("--windows", type=int, default=3, help="conversation windows opened")
    parser.add_argument("--no-warm-up", action="store_true")
    parser.add_argument("--quick", action="store_true", help="a smoke run: 1 round, no warm-up, 1 window, 10 s idle unless --idle")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.windows, args.no_warm_up = 1, 1, True
        args.idle = args.idle or 10.0
    args.idle = args.idle or 60.0
    if args.idle % POLL_PERIOD_S and not args.quick:
        # 30 s holds one poll in one round and two in the next: the per-poll
        # cost then swings by half between rounds.
        print(f"note: --idle {args.idle:g} is not a multiple of the {POLL_PERIOD_S} s poll clock; "
              "idle figures will vary with the number of polls each window holds")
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
        print(f"{label}: {', '.join(one.name for one in order)}", flush=True)
        for one in order:
            figures = launch(one, args, private)
            if figures is not None and number > 0:
                results.add(one.name, figures)
    print(f"took {time.monotonic() - started:.0f} s")
    table(results, args.rounds, args)


if __name__ == "__main__":
    main()
