"""One launch of one program for the native benchmark, inside a private X
display, D-Bus session and network namespace (bench/run.py starts it there),
against the test service. Writes its figures as JSON.

  python3 bench/session.py --kind main|idle|rerender|windows --out FILE
                           [--idle S] [--windows N] [--no-validators]
                           -- PROGRAM ARGS...

main      start until /admin's load event, CPU used until then, PSS 5 s
          later, then CPU and wake-ups over S seconds idle, then PSS per
          conversation window opened by a real click on a link
idle      the same without the conversation windows
rerender  CPU and wake-ups over S seconds while the list re-renders 500 of
          its 1,000 rows every 3 s
windows   PSS per conversation window only
Processes are the program and everything it started; figures are read
from /proc (CPU: utime + stime; wake-ups: voluntary context switches of
every thread; memory: Pss of smaps_rollup).

--no-validators: the service sends the inbox list without an ETag or a
Last-Modified, whole every time and never 304, as a service that does not
validate: each poll then fetches and reads the whole list.
"""
import argparse
import json
import os
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from harness.desktop import Desktop  # noqa: E402
from harness.service import Service  # noqa: E402
from harness.wait import wait_until  # noqa: E402

ROWS = 1000
MESSAGES = 300
RERENDER_ROWS = 500
RERENDER_MS = 3000
SETTLE = 5.0  # seconds after the load event before memory and idle figures
TICK = os.sysconf("SC_CLK_TCK")


# --- /proc ---

def _read(path):
    try:
        return Path(path).read_text()
    except OSError:
        return ""


def tree(root):
    """The pids of `root` and of everything it started, still running."""
    pids, todo = [], [root]
    while todo:
        pid = todo.pop()
        if not Path(f"/proc/{pid}").exists():
            continue
        pids.append(pid)
        for task in Path(f"/proc/{pid}/task").glob("*"):
            todo.extend(int(c) for c in _read(task / "children").split())
    return pids


def role(pid, root):
    if pid == root:
        return "ui"
    name = _read(f"/proc/{pid}/comm").strip()
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    return "other"


def cpu_seconds(pid):
    fields = _read(f"/proc/{pid}/stat").rsplit(")", 1)[-1].split()
    return (int(fields[11]) + int(fields[12])) / TICK if len(fields) > 12 else 0.0


def wakeups(pid):
    """Thread id -> voluntary context switches."""
    out = {}
    for task in Path(f"/proc/{pid}/task").glob("*"):
        for line in _read(task / "status").splitlines():
            if line.startswith("voluntary_ctxt_switches:"):
                out[task.name] = int(line.split()[1])
    return out


def thread_wakeups(pids, root):
    """(role, thread name) -> voluntary context switches, summed."""
    out = {}
    for pid in pids:
        r = role(pid, root)
        for task in Path(f"/proc/{pid}/task").glob("*"):
            name = _read(task / "comm").strip()
            for line in _read(task / "status").splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    key = f"{r}/{name}"
                    out[key] = out.get(key, 0) + int(line.split()[1])
    return out


def pss_parts_mib(pid):
    """PSS in all, and split into anonymous memory, mapped files and shared
    memory: a library's code paged in as new paths run is not a leak."""
    keys = {"Pss:": "all", "Pss_Anon:": "anon", "Pss_File:": "file", "Pss_Shmem:": "shmem"}
    out = {}
    for line in _read(f"/proc/{pid}/smaps_rollup").splitlines():
        key = line.split(" ", 1)[0]
        if key in keys:
            out[keys[key]] = int(line.split()[1]) / 1024
    return out


def sample(root):
    """Per process: role, CPU seconds, wake-ups, PSS and its parts."""
    out = {}
    for pid in tree(root):
        parts = pss_parts_mib(pid)
        out[pid] = {"role": role(pid, root), "cpu": cpu_seconds(pid), "wake": wakeups(pid),
                    "pss": parts.get("all", 0.0), "pss_parts": parts}
    return out


def by_role(values):
    out = {}
    for r, v in values:
        out[r] = out.get(r, 0) + v
    out["all"] = sum(v for _, v in values)
    return out


def cpu_and_wakeups(before, after):
    """CPU and wake-ups between two samples; a process or thread that
    started in between counts from zero, one that ended is left out."""
    cpu, wake = [], []
    for pid, a in after.items():
        b = before.get(pid, {"cpu": 0.0, "wake": {}})
        cpu.append((a["role"], a["cpu"] - b["cpu"]))
        wake.append((a["role"], sum(n - b["wake"].get(tid, 0) for tid, n in a["wake"].items())))
    return by_role(cpu), by_role(wake)


def pss(snapshot):
    out = by_role([(s["role"], s["pss"]) for s in snapshot.values()])
    out["web_processes"] = sum(1 for s in snapshot.values() if s["role"] == "web")
    return out


# --- the session ---

def conversations(long_ones):
    specs = []
    for i in range(1, ROWS + 1):
        if i <= long_ones:
            messages = [["candidate" if m % 2 else "recruiter", f"Mensaje {m} de la conversación {i}: "
                         "gracias por escribir, te cuento cómo va el proceso."] for m in range(MESSAGES)]
        else:
            messages = [["candidate", f"Hola, soy quien escribe en la conversación {i}."]]
        specs.append({"id": i, "name": f"Candidato {i}", "time": "10:00", "unread": False, "messages": messages})
    return specs


def loads(service, path):
    return [entry["t"] for entry in service._control("GET", "loads") if entry["path"] == path]


def wait_load(service, path, program, timeout=90):
    def loaded():
        if not program.running():
            raise AssertionError(f"the program ended:\n{program.output()[-3000:]}")
        found = loads(service, path)
        return found[0] if found else None
    return wait_until(loaded, timeout, f"{path} to load", interval=0.02)


def xdotool(desktop, *args):
    return subprocess.run(["xdotool", *map(str, args)], env=desktop.env, capture_output=True,
                          text=True, timeout=15).stdout.split()


def open_windows(desktop, service, program, xid, count):
    """Opens `count` conversation windows by real clicks; PSS per window."""
    before = pss(sample(program.pid))
    for n in range(count):
        xdotool(desktop, "windowraise", xid)
        time.sleep(0.3)
        xdotool(desktop, "mousemove", "--window", xid, 100, 15 + 30 * n, "click", 1)
        wait_load(service, f"/admin/conversations/{n + 1}", program, timeout=60)
    time.sleep(SETTLE)
    after = pss(sample(program.pid))
    return {"pss_per_window": (after["all"] - before["all"]) / count,
            "web_processes": after["web_processes"],
            "pss_per_window_web": (after.get("web", 0) - before.get("web", 0)) / count}


def run(args):
    desktop = Desktop()
    wait_until(lambda: subprocess.run(["xdpyinfo"], capture_output=True, env=desktop.env).returncode == 0,
               10, "the X display")
    service = Service(desktop).start()
    service._control("POST", "reset", {"conversations": conversations(max(args.windows, 1))})
    service._control("POST", "bench", {"home_list": True, "beacon": True,
                                       "refresh_ms": RERENDER_MS if args.kind == "rerender" else 0,
                                       "refresh_rows": RERENDER_ROWS, "validators": not args.no_validators})
    figures = {}
    started = time.monotonic()
    program = desktop.spawn("program", args.program)
    try:
        loaded = wait_load(service, "/admin", program)
        at_load = sample(program.pid)
        figures["start_s"] = loaded - started
        figures["cpu_to_load_s"] = by_role([(s["role"], s["cpu"]) for s in at_load.values()])
        time.sleep(max(0.0, loaded + SETTLE - time.monotonic()))
        settled = sample(program.pid)
        figures["pss_mib"] = pss(settled)
        found = wait_until(lambda: xdotool(desktop, "search", "--onlyvisible", "--pid", program.pid), 10,
                           "the program's window")
        xid = found[0]
        if args.kind in ("main", "idle", "rerender"):
            threads_before = thread_wakeups(tree(program.pid), program.pid)
            time.sleep(args.idle)
            threads_after = thread_wakeups(tree(program.pid), program.pid)
            figures["thread_wakeups"] = {k: v - threads_before.get(k, 0) for k, v in threads_after.items()
                                         if v - threads_before.get(k, 0) > 0}
            cpu, wake = cpu_and_wakeups(settled, sample(program.pid))
            figures["cpu_ms"] = {k: v * 1000 * 60 / args.idle for k, v in cpu.items()}
            figures["wakeups"] = {k: v * 60 / args.idle for k, v in wake.items()}
        if args.kind in ("main", "windows") and args.windows:
            figures.update(open_windows(desktop, service, program, xid, args.windows))
    finally:
        program.terminate(10)
        program.stop()
        service.stop()
        desktop.stop()
        desktop.remove()
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=("main", "idle", "rerender", "windows"), required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--idle", type=float, default=60.0)
    parser.add_argument("--windows", type=int, default=3)
    parser.add_argument("--no-validators", action="store_true",
                        help="the list without ETag or Last-Modified, never 304")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    Path(args.out).write_text(json.dumps(run(args)))


if __name__ == "__main__":
    main()
