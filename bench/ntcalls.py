# Counts the NT calls of Wine's relay traces (bench/windows.sh) by process: the program traced, the tar it
# started, and the console host of tar's hidden console; and from three runs of each program, what one
# more placed file and one more backed-up file cost. Prints JSON.
# ntcalls.py <folder of trace-<program>-<files in the pack>-<old files>.txt>
import collections
import json
import pathlib
import re
import sys

folder = pathlib.Path(sys.argv[1])
created = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:process:NtCreateUserProcess L"[^"]*\\\\([^"\\\\]+)" pid ([0-9a-f]+)')
kinds_of = {"tar.exe": "tar", "conhost.exe": "console"}


def calls_by_kind(trace):
    images, calls, first = {}, collections.Counter(), None
    for line in trace.read_text(errors="replace").splitlines():
        if match := created.match(line):
            images[match.group(3)] = match.group(2).lower()
        elif ":Call ntdll.Nt" in line:
            pid = line.split(":", 1)[0]
            first = first or pid
            calls[pid] += 1
    kinds = collections.Counter()
    for pid, count in calls.items():
        kinds["program" if pid == first else kinds_of.get(images.get(pid), "other")] += count
    return kinds


runs = collections.defaultdict(dict)
for trace in folder.glob("trace-*-*-*.txt"):
    _, program, packed, old = trace.stem.split("-")
    runs[program][(int(packed), int(old))] = calls_by_kind(trace)

result = {}
for program, by_run in runs.items():
    small, large, backed = by_run[(200, 0)], by_run[(400, 0)], by_run[(200, 200)]
    result[program] = {
        "runs": {f"{p} placed, {o} backed up": dict(k) for (p, o), k in sorted(by_run.items())},
        "per placed file": (large["program"] - small["program"]) / 200,
        "per backed-up file": (backed["program"] - small["program"]) / 200,
        "tar per member": (large["tar"] - small["tar"]) / 200,
        "console per member": (large["console"] - small["console"]) / 200,
    }
json.dump(result, sys.stdout, indent=1)
print()
