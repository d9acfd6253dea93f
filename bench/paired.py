# Times two commands in paired rounds, interleaved (A then B, then B then A), the drive prepared before
# each run, so that a change of the machine's load falls on both alike. Writes the times as JSON.
# paired.py <rounds> <prepare command> <json file> <name A> <command A> <name B> <command B>
import json
import subprocess
import sys
import time

rounds, prepare, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = dict(zip(sys.argv[4::2], sys.argv[5::2]))
names = list(commands)


def timed(name):
    subprocess.run(["bash", "-c", prepare], check=True)
    start = time.perf_counter()
    done = subprocess.run(["bash", "-c", commands[name]], stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"paired.py: {name} ended with exit code {done.returncode}; no time is kept of a failed run")
    return seconds


times = {name: [] for name in names}
for round in range(rounds):
    for name in names if round % 2 == 0 else reversed(names):
        times[name].append(timed(name))
    print(f"  round {round + 1}/{rounds}: " + ", ".join(f"{n} {times[n][-1]:.2f} s" for n in names), flush=True)
with open(out, "w") as f:
    json.dump(times, f)
