# Composes results.md from one bench run: the machine, then every case as a ratio to its baseline of the same run.
import json
import pathlib
import re
import statistics
import sys

out = pathlib.Path(sys.argv[1])
goals = {
    "DeleteDirectory": 3.0,
    "SearchFiles": 1.5,
    "CollectFiles": 1.5,
    "MoveListedFiles": 1.5,
}


def goal_of(case):
    for prefix, goal in goals.items():
        if case.startswith(prefix):
            return goal
    return None


def ms(seconds):
    if seconds < 0.001:
        return f"{seconds * 1000:.3f}"
    return f"{seconds * 1000:.1f}" if seconds < 10 else f"{seconds * 1000:.0f}"


rows = []  # (case, n, ours in s, baseline in s, baseline name)


tools = {"DeleteDirectory": "rm -r", "SearchFiles": "find", "CollectFiles": "find",
         "MoveListedFiles": "mv", "Shell move": "mv"}
tool_start = None
ops_file = out / "ops.json"
if ops_file.exists():
    ops = {}
    for b in json.loads(ops_file.read_text())["benchmarks"]:
        if b.get("error_occurred"):
            print(f"error: {b['name']}: {b.get('error_message')}", file=sys.stderr)
            continue
        case, side, n = b["name"].split("/")[:3]
        seconds = b["real_time"] / 1000.0  # reported in milliseconds
        if case == "ToolStart":
            tool_start = seconds
            continue
        ops.setdefault((case, int(n)), {})[side] = seconds
    order = lambda key: (list(tools).index(next(t for t in tools if key[0].startswith(t))), key[0], key[1])
    for (case, n) in sorted(ops, key=order):
        sides = ops[(case, n)]
        if "tamborels" in sides and "tool" in sides:
            tool = next(t for prefix, t in tools.items() if case.startswith(prefix))
            rows.append((case, n, sides["tamborels"], sides["tool"], tool))

print("# Benchmarks\n")
print((out / "machine.txt").read_text().strip())
print()

# Whole installations (run.sh, paired.py): the program, tar alone unpacking the same pack on the same
# drive, and the script, in paired rounds, interleaved.
tar_goal, script_goal = 1.2, 0.75
installs = sorted(out.glob("install-*-*.json"), key=lambda p: (p.stem.split("-")[1], int(p.stem.split("-")[2])))
if installs:
    print("Whole installations (a pack of n JPEG files and a Masks folder over an old installation of n/4 files, no")
    print("Masks among them, so no pause), the program against `tar xf` of the same pack alone on the same drive and")
    print("against `install.sh`, in paired rounds, interleaved, the drive recreated and synced untimed before each")
    print("run. The load is the machine's load average (1, 5, 15 minutes) before and after the rounds.")
    print()
    print("| Layout | n | Rounds | Program, median s | `tar xf`, median s | Script, median s "
          "| Program / `tar xf`, median of pairs (range) | Goal | Program / script, median of pairs | Goal "
          "| Load before → after |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|")
    for path in installs:
        _, layout, n = path.stem.split("-")
        times = json.loads(path.read_text())
        over_tar = sorted(t / x for t, x in zip(times["tamborels"], times["tar"]))
        over_script = statistics.median(t / s for t, s in zip(times["tamborels"], times["shell"]))
        ratio = statistics.median(over_tar)
        counted = int(n) >= 10000
        tar_mark = (f"≤ {tar_goal:g} " + ("✓" if ratio <= tar_goal else "✗")) if counted else "–"
        script_mark = (f"≤ {script_goal:g} " + ("✓" if over_script <= script_goal else "✗")) if counted else "–"
        load_file = out / f"load-{layout}-{n}.txt"
        load = " → ".join(load_file.read_text().split("\n")[:2]) if load_file.exists() else "–"
        median = lambda name: f"{statistics.median(times[name]):.3f}"
        print(f"| {layout} | {int(n):,} | {len(over_tar)} | {median('tamborels')} | {median('tar')} | "
              f"{median('shell')} | {ratio:.2f} ({over_tar[0]:.2f}–{over_tar[-1]:.2f}) | {tar_mark} | "
              f"{over_script:.2f} | {script_mark} | {load} |")
    print()

print("Each ratio below is the mean time of the setup's code over that of its baseline, both measured in this")
print("run, by Google Benchmark in one program (data rebuilt, untimed, before each iteration), the tool started")
print(f"as a process" + (f" (starting `true` alone takes {ms(tool_start)} ms here)." if tool_start else "."))
print()
print("| Case | n | Setup (ms) | Baseline | Baseline (ms) | Ratio | Goal | Setup µs/file |")
print("|---|---:|---:|---|---:|---:|---:|---:|")
for case, n, ours, theirs, tool in rows:
    goal = goal_of(case)
    ratio = ours / theirs
    mark = "" if goal is None else (f"≤ {goal:g} ✓" if ratio <= goal else f"≤ {goal:g} ✗")
    print(f"| {case} | {n:,} | {ms(ours)} | `{tool}` | {ms(theirs)} | {ratio:.2f} | {mark} | {ours / n * 1e6:.1f} |")

verify = sorted(out.glob("verify-*.json"), key=lambda p: int(p.stem.split("-")[1]))
if verify:
    print()
    print("/VERIFY of the pack in place (library layout: every member read from the archive and compared with the")
    print("target's file, byte for byte), beside `tar -tf`, which lists the archive's members once:")
    print()
    print("| n | /VERIFY (ms) | `tar -tf` (ms) | /VERIFY / `tar -tf` |")
    print("|---:|---:|---:|---:|")
    for path in verify:
        n = int(path.stem.split("-")[1])
        results = {r["command"]: r["mean"] for r in json.loads(path.read_text())["results"]}
        print(f"| {n:,} | {ms(results['verify'])} | {ms(results['listing'])} | "
              f"{results['verify'] / results['listing']:.2f} |")

memory = []
for path in sorted(out.glob("memory-*-*.txt")):
    if path.stem.startswith("memory-shell-"):
        continue
    _, layout, n = path.stem.split("-")
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", path.read_text())
    shell = out / f"memory-shell-{layout}-{n}.txt"
    shell_peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", shell.read_text()) if shell.exists() else None
    if peak:
        memory.append((layout, int(n), int(peak.group(1)) / 1024, int(shell_peak.group(1)) / 1024 if shell_peak else None))
if memory:
    print()
    print("Peak memory of a whole installation (`/usr/bin/time -v`, maximum resident set size; goals: under 20 MiB")
    print("at 100,000 files, at most 80 bytes per file more between 10,000 and 100,000, under 100 MiB at 1,000,000):")
    print()
    print("| Layout | n | Setup (MiB) | Shell script, largest process (MiB) | Goal |")
    print("|---|---:|---:|---:|---:|")
    limits = {100000: 20, 1000000: 100}
    for layout, n, peak, shell_peak in sorted(memory, key=lambda m: (m[0], m[1])):
        shell_text = f"{shell_peak:.1f}" if shell_peak is not None else "–"
        mark = f"< {limits[n]} " + ("✓" if peak < limits[n] else "✗") if n in limits else "–"
        print(f"| {layout} | {n:,} | {peak:.1f} | {shell_text} | {mark} |")
    peaks = {(layout, n): peak for layout, n, peak, _ in memory}
    for layout in sorted({m[0] for m in memory}):
        if (layout, 10000) in peaks and (layout, 100000) in peaks:
            slope = (peaks[(layout, 100000)] - peaks[(layout, 10000)]) * 1048576 / 90000
            print(f"\nPeak memory per file between 10,000 and 100,000, {layout} layout: {slope:.0f} bytes "
                  f"(goal: at most 80 " + ("✓" if slope <= 80 else "✗") + ").")

# The Windows program under Wine against bench_minimal (bench/windows.sh): paired runs, and NT calls.
windows_goal = 1.2
paired = sorted(out.glob("windows-*-*.json"), key=lambda p: (p.stem.split("-")[1] != "silent", int(p.stem.split("-")[2])))
if paired:
    print()
    print("The Windows program under Wine against `bench_minimal`, the same file work in the simplest Win32 calls")
    print("(library layout, a pack of n files and a Masks folder over an old installation of n/4 files), in")
    print("paired rounds, interleaved; without a display `/VERYSILENT`, with one the attended run clicked through:")
    print()
    print("| Run | n | Setup, median (range) s | Minimal, median (range) s | Setup / minimal, median of pairs (range) | Goal |")
    print("|---|---:|---:|---:|---:|---:|")
    for path in paired:
        _, mode, n = path.stem.split("-")
        times = json.loads(path.read_text())
        setup, minimal = times["setup"], times["minimal"]
        ratios = sorted(s / m for s, m in zip(setup, minimal))
        ratio = statistics.median(ratios)
        mark = f"≤ {windows_goal:g} " + ("✓" if ratio <= windows_goal else "✗")
        span = lambda values: f"{statistics.median(values):.2f} ({min(values):.2f}–{max(values):.2f})"
        run = "no display, /VERYSILENT" if mode == "silent" else "display, attended"
        print(f"| {run} | {int(n):,} | {span(setup)} | {span(minimal)} | {ratio:.2f} ({ratios[0]:.2f}–{ratios[-1]:.2f}) | {mark} |")

calls_file = out / "ntcalls.json"
if calls_file.exists():
    calls = json.loads(calls_file.read_text())
    print()
    print("NT calls, from Wine's relay trace (what one more file costs, between packs of 200 and 400 files and")
    print("old installations of 0 and 200; goal: the setup within one call per file of the minimal program):")
    print()
    print("| NT calls | Setup | Minimal | Goal |")
    print("|---|---:|---:|---:|")
    for key, label in [("per placed file", "program, per placed file"), ("per backed-up file", "program, per backed-up file"),
                       ("tar per member", "tar, per member"), ("console per member", "tar's console, per member")]:
        ours, theirs = calls["setup"][key], calls["minimal"][key]
        mark = "≤ +1 " + ("✓" if ours <= theirs + 1 else "✗")
        print(f"| {label} | {ours:.2f} | {theirs:.2f} | {mark} |")

differ = sorted(out.glob("differ-*.txt"))
if differ:
    print()
    for path in differ:
        print("Warning: " + path.read_text().strip())
