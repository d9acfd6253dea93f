# Composes results.md from one bench run: the machine, then every case as a ratio to its baseline of the same run.
import json
import pathlib
import re
import statistics
import sys

out = pathlib.Path(sys.argv[1])
goals = {
    "Whole installation": 0.90,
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

for path in sorted(out.glob("install-*-*.json"), key=lambda p: (p.stem.split("-")[1], int(p.stem.split("-")[2]))):
    _, layout, n = path.stem.split("-")
    results = {r["command"]: r for r in json.loads(path.read_text())["results"]}
    rows.append((f"Whole installation, {layout} layout", int(n), results["tamborels"]["mean"],
                 results["shell"]["mean"], "shell script"))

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
print("Each ratio is the mean time of the setup's code over that of its baseline, both measured in this run.")
print("Whole installations are timed by hyperfine (the drive recreated before each run); single operations by")
print("Google Benchmark in one program (data rebuilt, untimed, before each iteration), the tool started as a")
print(f"process" + (f" (starting `true` alone takes {ms(tool_start)} ms here)." if tool_start else "."))
print()
print("| Case | n | Setup (ms) | Baseline | Baseline (ms) | Ratio | Goal | Setup µs/file |")
print("|---|---:|---:|---|---:|---:|---:|---:|")
for case, n, ours, theirs, tool in rows:
    goal = goal_of(case)
    ratio = ours / theirs
    mark = "" if goal is None else (f"≤ {goal:g} ✓" if ratio <= goal else f"≤ {goal:g} ✗")
    print(f"| {case} | {n:,} | {ms(ours)} | `{tool}` | {ms(theirs)} | {ratio:.2f} | {mark} | {ours / n * 1e6:.1f} |")

preflight = sorted(out.glob("preflight-*.json"), key=lambda p: int(p.stem.split("-")[1]))
if preflight:
    print()
    print("The checks before anything is touched, alone (library layout; every archive read to its end, headers and")
    print("data, its names and layout checked, tar's start proven, the space compared), beside `cat` reading the")
    print("archive's bytes once and `tar -tf` listing its members; the archive in the page cache, as the copy that")
    print("follows needs it anyway:")
    print()
    print("| n | Checks (ms) | `cat` (ms) | `tar -tf` (ms) | Checks / (`cat` + `tar -tf`) |")
    print("|---:|---:|---:|---:|---:|")
    for path in preflight:
        n = int(path.stem.split("-")[1])
        results = {r["command"]: r["mean"] for r in json.loads(path.read_text())["results"]}
        ours, read, listing = results["preflight"], results["read"], results["listing"]
        print(f"| {n:,} | {ms(ours)} | {ms(read)} | {ms(listing)} | {ours / (read + listing):.2f} |")

verify = sorted(out.glob("verify-*.json"), key=lambda p: int(p.stem.split("-")[1]))
if verify:
    print()
    print("/VERIFY of the pack in place (library layout: every member read from the archive and compared with the")
    print("target's file, byte for byte), beside the checks before anything is touched, which read the archive once")
    print("(goal: at most about twice their time):")
    print()
    print("| n | /VERIFY (ms) | Checks (ms) | /VERIFY / checks |")
    print("|---:|---:|---:|---:|")
    for path in verify:
        n = int(path.stem.split("-")[1])
        results = {r["command"]: r["mean"] for r in json.loads(path.read_text())["results"]}
        print(f"| {n:,} | {ms(results['verify'])} | {ms(results['preflight'])} | "
              f"{results['verify'] / results['preflight']:.2f} |")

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
    print("Peak memory of a whole installation (`/usr/bin/time -v`, maximum resident set size; goal: under 32 MiB at 100,000 files):")
    print()
    print("| Layout | n | Setup (MiB) | Shell script, largest process (MiB) |")
    print("|---|---:|---:|---:|")
    for layout, n, peak, shell_peak in sorted(memory, key=lambda m: (m[0], m[1])):
        shell_text = f"{shell_peak:.1f}" if shell_peak is not None else "–"
        print(f"| {layout} | {n:,} | {peak:.1f} | {shell_text} |")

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
