"""The soak benchmark: days of uptime in minutes. The release-like program,
built with a fast poll clock (the poll's pause is a build-time setting of
this benchmark's build only), runs against the test service in a private X
display, D-Bus session and network namespace, as bench/run.py launches do.
The service shows a 1,000-row inbox as /admin, re-rendering 500 rows every
3 s; a candidate replies every few polls; conversation windows are opened by
real clicks and closed again. Each simulated hour is 180 polls (one every
20 s in real use) and 25 windows opened and closed; at its end, with only
the main window open, PSS per process and the CPU used are read from /proc.
Prints the table per simulated hour and the slopes, and each process
kind's growth split into anonymous memory and mapped files. Never fails on
a figure. Run it alone: the engine's libraries are shared with every other
program that maps them, so another one starting or ending moves the
mapped-file part of PSS.

  python3 bench/soak.py --program BIN [--hours N] [--windows-per-hour N] [--quick]

--quick: 2 simulated hours (about 4 minutes). Default: 8 hours, 1,440 polls
and 200 windows. --windows-per-hour 0 leaves the windows out, to tell what
they cost from what the polls and the re-rendered list cost.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))

POLLS_PER_HOUR = 180  # one every 20 s
WINDOWS_PER_HOUR = 25  # 200 in an 8-hour day
REPLY_EVERY = 4  # polls between two candidate replies
OPENER_LINKS = 5  # the service's links to the long conversations (tests/service/bench.py)
SETTLE = 3.0  # seconds after the last window closed before an hour's figures
SCREEN = "-screen 0 1600x1000x24"
PSS_TARGET_MIB = 10.0


# --- inside the private session ---

def session(args):
    import session as bench_session
    from harness import x11
    from harness.desktop import Desktop
    from harness.service import Service
    from harness.wait import wait_until

    # A window manager (windows close as by their close button) and a
    # notification daemon.
    desktop = Desktop().start()
    service = Service(desktop).start()
    service._control("POST", "reset", {"conversations": bench_session.conversations(OPENER_LINKS)})
    service._control("POST", "bench", {"home_list": True, "beacon": True, "refresh_ms": 3000,
                                       "refresh_rows": 500})
    program = desktop.spawn("program", args.program)
    rng = random.Random(7)
    polls = windows = replies = 0
    hours = []

    def count_polls():
        nonlocal polls
        seen = service.requests()
        service.clear_requests()
        polls += sum(1 for r in seen if r["path"].startswith("/admin/conversations?filter=todas"))

    def program_windows():
        return set(bench_session.xdotool(desktop, "search", "--onlyvisible", "--pid", program.pid))

    def open_and_close_window(main_xid):
        nonlocal windows
        n = windows % OPENER_LINKS
        path = f"/admin/conversations/{n + 1}"
        before = len(bench_session.loads(service, path))
        bench_session.xdotool(desktop, "windowraise", main_xid)
        time.sleep(0.2)
        bench_session.xdotool(desktop, "mousemove", "--window", main_xid, 100, 15 + 30 * n, "click", 1)
        wait_until(lambda: len(bench_session.loads(service, path)) > before, 60, f"{path} to load",
                   interval=0.05)
        for xid in program_windows() - {main_xid}:
            x11.close(int(xid))
        wait_until(lambda: program_windows() <= {main_xid}, 15, "the conversation window to close")
        windows += 1

    try:
        bench_session.wait_load(service, "/admin", program)
        main_xid = wait_until(lambda: (bench_session.xdotool(desktop, "search", "--onlyvisible", "--pid",
                                                            program.pid) or [None])[0], 10, "the main window")
        started = time.monotonic()
        last = bench_session.sample(program.pid)
        for hour in range(1, args.hours + 1):
            hour_polls = polls
            while polls < hour * POLLS_PER_HOUR:
                if not program.running():
                    raise AssertionError(f"the program ended:\n{program.output()[-3000:]}")
                count_polls()
                if polls >= (replies + 1) * REPLY_EVERY:
                    replies += 1
                    cid = rng.randrange(OPENER_LINKS + 1, bench_session.ROWS + 1)
                    service.message(cid, f"Respuesta {replies}: ¿hay novedades del proceso?")
                # Windows spread over the hour's polls.
                if windows < min(hour * args.windows_per_hour, polls * args.windows_per_hour // POLLS_PER_HOUR):
                    open_and_close_window(main_xid)
                else:
                    time.sleep(0.2)
            while windows < hour * args.windows_per_hour:
                open_and_close_window(main_xid)
            time.sleep(SETTLE)
            count_polls()
            now = bench_session.sample(program.pid)
            cpu, _ = bench_session.cpu_and_wakeups(last, now)
            last = now
            hours.append({"hour": hour, "polls": polls, "hour_polls": polls - hour_polls, "windows": windows,
                          "replies": replies, "elapsed_s": time.monotonic() - started,
                          "pss_mib": bench_session.pss(now), "cpu_s": cpu,
                          "processes": {str(pid): {"role": s["role"], "pss": s["pss"], "kinds": s["pss_parts"]}
                                        for pid, s in now.items()}})
            print(f"hour {hour}: {polls} polls, {windows} windows, "
                  f"PSS {hours[-1]['pss_mib']['all']:.1f} MiB", file=sys.stderr, flush=True)
    finally:
        program.terminate(10)
        program.stop()
        service.stop()
        desktop.stop()
        desktop.remove()
    return {"hours": hours}


# --- the driver ---

def launch(args):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        result = Path(out.name)
    command = ["dbus-run-session", "--", "xvfb-run", "-n", str(random.randrange(200, 900)), "-a", "-s", SCREEN,
               sys.executable, str(Path(__file__).resolve()), "--session", "--out", str(result),
               "--hours", str(args.hours), "--windows-per-hour", str(args.windows_per_hour),
               "--program", str(args.program)]
    if subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode == 0:
        script = 'ip link set lo up && ip route add default dev lo && exec "$@"'
        command = ["unshare", "--net", "--", "sh", "-c", script, "sh", *command]
    else:
        print("(no private network namespace: the test service's port must be free)", file=sys.stderr)
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, text=True, timeout=args.hours * 600 + 300,
                              start_new_session=True, env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
        text = result.read_text() if result.exists() else ""
        if done.returncode != 0 or not text:
            print(f"the soak run failed\n{done.stdout[-2000:]}", file=sys.stderr)
            return None
        return json.loads(text)
    except subprocess.TimeoutExpired:
        print("the soak run took too long", file=sys.stderr)
        return None
    finally:
        result.unlink(missing_ok=True)


def slope(xs, ys):
    """Least-squares slope of ys over xs."""
    n = len(xs)
    if n < 2:
        return 0.0
    mx, my = sum(xs) / n, sum(ys) / n
    den = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / den if den else 0.0


def report(figures):
    hours = figures["hours"]
    print(f"{'hour':>4} {'polls':>6} {'windows':>7} {'PSS ui':>8} {'PSS web':>8} {'PSS net':>8} "
          f"{'PSS all':>8} {'web procs':>9} {'CPU s':>7} {'CPU ms/poll':>11}   (PSS in MiB, main window alone)")
    per_poll = []
    for h in hours:
        p, cpu = h["pss_mib"], h["cpu_s"]
        ms = cpu["all"] * 1000 / max(h["hour_polls"], 1)
        per_poll.append(ms)
        print(f"{h['hour']:>4} {h['polls']:>6} {h['windows']:>7} {p.get('ui', 0):>8.1f} {p.get('web', 0):>8.1f} "
              f"{p.get('network', 0):>8.1f} {p['all']:>8.1f} {p['web_processes']:>9} {cpu['all']:>7.1f} {ms:>11.1f}")
    xs = [h["hour"] for h in hours]
    growth = hours[-1]["pss_mib"]["all"] - hours[0]["pss_mib"]["all"]
    print(f"PSS after hour {hours[-1]['hour']} minus after hour 1: {growth:+.1f} MiB "
          f"(target: within {PSS_TARGET_MIB:.0f} MiB after hour 8)")
    print("slope of PSS: " + ", ".join(
        f"{role} {slope(xs, [h['pss_mib'].get(role, 0) for h in hours]):+.2f}"
        for role in ("ui", "web", "network", "all")) + " MiB per simulated hour")

    def of(h, role, kind):
        return sum(p.get("kinds", {}).get(kind, 0) for p in h["processes"].values() if p["role"] == role)

    for role in ("ui", "web", "network"):
        print(f"  {role}: hour {hours[-1]['hour']} minus hour 1 by kind: " + ", ".join(
            f"{kind} {of(hours[-1], role, kind) - of(hours[0], role, kind):+.1f}"
            for kind in ("anon", "file", "shmem")) + " MiB")
    print(f"slope of CPU per poll: {slope(xs, per_poll):+.2f} ms per poll per simulated hour "
          "(target: no growth)")
    print(f"real time: {hours[-1]['elapsed_s'] / 60:.1f} min for {hours[-1]['hour']} simulated hours")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--hours", type=int, default=8)
    parser.add_argument("--windows-per-hour", type=int, default=WINDOWS_PER_HOUR)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--session", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--out", help=argparse.SUPPRESS)
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()
    if args.quick:
        args.hours = 2
    if args.session:
        Path(args.out).write_text(json.dumps(session(args)))
        return 0
    print(f"soak: {args.hours} simulated hours ({args.hours * POLLS_PER_HOUR} polls, "
          f"{args.hours * args.windows_per_hour} conversation windows)", flush=True)
    figures = launch(args)
    if not figures or not figures.get("hours"):
        return 1
    if args.json:
        Path(args.json).write_text(json.dumps(figures, indent=1))
    report(figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
