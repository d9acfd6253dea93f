# The planted-fault runner: each fault of faults.txt applied alone in a scratch copy of the tree, its tests run, the file restored.
import argparse
import concurrent.futures
import fnmatch
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent


@dataclass
class Fault:
    id: str
    area: str = ""
    file: str = ""
    tests: str = ""
    effect: str = ""
    original: str = ""
    replacement: str = ""


@dataclass
class Outcome:
    fault: Fault
    result: str  # caught, survived, not built, not applicable
    first_failure: str = ""
    note: str = ""
    seconds: float = 0.0


def parse_faults(path):
    """Blocks of `[id]`, `key: value` lines, and `original:`/`fault:` followed by text between <<< and >>>."""
    faults = []
    current = None
    lines = path.read_text(encoding="utf-8").split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if current is None and (not line.strip() or line.startswith("#")):
            continue
        header = re.fullmatch(r"\[([A-Za-z0-9_.-]+)\]\s*", line)
        if header:
            current = Fault(header.group(1))
            faults.append(current)
            continue
        if current is None or not line.strip() or line.startswith("#"):
            continue
        key, _, value = line.partition(":")
        key = key.strip()
        if key in ("original", "fault"):
            if i >= len(lines) or lines[i] != "<<<":
                raise SystemExit(f"{path}: [{current.id}] {key}: expects a line <<< after it")
            i += 1
            body = []
            while i < len(lines) and lines[i] != ">>>":
                body.append(lines[i])
                i += 1
            if i >= len(lines):
                raise SystemExit(f"{path}: [{current.id}] {key}: has no closing >>>")
            i += 1
            text = "\n".join(body)
            if key == "original":
                current.original = text
            else:
                current.replacement = text
        elif key in ("area", "file", "tests", "effect"):
            setattr(current, key, value.strip())
        else:
            raise SystemExit(f"{path}: [{current.id}] unknown key {key!r}")
    ids = [f.id for f in faults]
    duplicates = {x for x in ids if ids.count(x) > 1}
    if duplicates:
        raise SystemExit(f"{path}: ids given twice: {', '.join(sorted(duplicates))}")
    for f in faults:
        missing = [k for k in ("area", "file", "tests", "effect") if not getattr(f, k)]
        if missing or not f.original or f.original == f.replacement:
            raise SystemExit(f"{path}: [{f.id}] lacks {', '.join(missing) or 'a replacement that differs'}")
    return faults


FAILED_LINE = re.compile(r"Test\s+#\d+: (\S+) .*\*\*\*(Failed|Exception|Timeout|Not Run)")


def run(command, log, cwd=None, timeout=None, env=None, stop_at_failure=False):
    """Runs `command` with its output appended to `log`: (exit code or None when it outlasted `timeout`, the
    first test that ctest said failed). With `stop_at_failure` the run ends at that test: ctest's own
    --stop-on-failure would wait for every test running beside it, the longest of them first."""
    with open(log, "a", encoding="utf-8", errors="replace") as out:
        out.write("$ " + " ".join(map(str, command)) + "\n")
        out.flush()
        start = out.tell()
        process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env,
                                   start_new_session=True)
    deadline = None if timeout is None else time.monotonic() + timeout
    failed = ""
    with open(log, encoding="utf-8", errors="replace") as reading:
        reading.seek(start)
        pending = ""
        while process.poll() is None:
            if deadline is not None and time.monotonic() > deadline:
                # The whole group: ctest's children, and theirs, hang with it.
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                with open(log, "a") as out:
                    out.write(f"\n(killed after {timeout} s)\n")
                return None, failed
            pending += reading.read()
            *lines, pending = pending.split("\n")
            for line in lines:
                match = FAILED_LINE.search(line)
                if match and not failed:
                    failed = match.group(1)
            if failed and stop_at_failure:
                time.sleep(1)  # the failing test's output, which ctest prints after its line
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                with open(log, "a") as out:
                    out.write(f"\n(stopped at the first failure, {failed})\n")
                return 1, failed
            time.sleep(0.2)
        for line in (pending + reading.read()).split("\n"):
            match = FAILED_LINE.search(line)
            if match and not failed:
                failed = match.group(1)
    return process.returncode, failed


def tracked_files():
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], check=True, capture_output=True).stdout
    return [name for name in listed.decode().split("\0") if name and (ROOT / name).is_file()]


def sync_tree(source_dir):
    """Brings the slot's copy to the worktree's tracked files as they are now, touching only those that differ."""
    names = tracked_files()
    wanted = set(names)
    for name in names:
        src, dst = ROOT / name, source_dir / name
        data = src.read_bytes()
        if dst.is_file() and dst.read_bytes() == data:
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        dst.write_bytes(data)
        shutil.copymode(src, dst)
    for path in source_dir.rglob("*"):
        if path.is_file() and str(path.relative_to(source_dir)) not in wanted:
            path.unlink()


class Slot:
    def __init__(self, number, base, build_jobs, test_jobs):
        self.number = number
        self.dir = base / f"slot-{number}"
        self.src = self.dir / "src"
        self.build = self.dir / "build"
        self.log = self.dir / "setup.log"
        self.build_jobs = build_jobs
        self.test_jobs = test_jobs
        self.tests = {}  # name -> (number, program)

    def prepare(self):
        self.dir.mkdir(parents=True, exist_ok=True)
        self.log.write_text("")
        self.src.mkdir(exist_ok=True)
        sync_tree(self.src)
        if not (self.build / "build.ninja").exists():
            if run(["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=ON"], self.log)[0] != 0:
                raise SystemExit(f"slot {self.number}: configuring failed, see {self.log}")
        if run(["cmake", "--build", self.build, "-j", str(self.build_jobs)], self.log)[0] != 0:
            raise SystemExit(f"slot {self.number}: the unchanged tree does not build, see {self.log}")
        listed = subprocess.run(["ctest", "--test-dir", str(self.build), "--show-only=json-v1"], check=True,
                                capture_output=True, text=True).stdout
        bin_dir = str(self.build / "bin") + os.sep
        for index, test in enumerate(json.loads(listed)["tests"], start=1):
            command = test.get("command") or [""]
            program = command[0][len(bin_dir):] if command[0].startswith(bin_dir) else Path(command[0]).name
            self.tests[test["name"]] = (index, program, command[0].startswith(bin_dir))

    def select(self, selector, excluded):
        """The tests a fault's `tests:` names: @program for all of a test program's, anything else a regex over names."""
        chosen = []
        tokens = selector.split()
        for name, (number, program, _) in self.tests.items():
            if name in excluded:
                continue
            for token in tokens:
                if (token.startswith("@") and fnmatch.fnmatch(program, token[1:])) or \
                        (not token.startswith("@") and re.search(token, name)):
                    chosen.append(name)
                    break
        return chosen

    def run_tests(self, names, log, timeout, stop_at_failure=True):
        """ctest over `names`: (the failed tests, the first of them first; whether they hung)."""
        numbers = sorted(self.tests[n][0] for n in names)
        listing = self.dir / "selected.txt"
        listing.write_text("0,0,0," + ",".join(map(str, numbers)) + "\n")
        failed_log = self.build / "Testing" / "Temporary" / "LastTestsFailed.log"
        # Without the costs of earlier runs ctest runs the tests in their order, not the longest first:
        # a failure among the quick ones ends the run without waiting for the slow ones.
        for stale in (failed_log, self.build / "Testing" / "Temporary" / "CTestCostData.txt"):
            if stale.exists():
                stale.unlink()
        command = ["ctest", "--test-dir", str(self.build), "-I", str(listing), "-j", str(self.test_jobs),
                   "--output-on-failure"]
        code, first = run(command, log, timeout=timeout, stop_at_failure=stop_at_failure)
        failed = [first] if first else []
        if failed_log.exists():
            for line in failed_log.read_text(errors="replace").splitlines():
                name = line.partition(":")[2].strip()
                if name and name not in failed:
                    failed.append(name)
        if code not in (0, None) and not failed:
            failed = ["(ctest failed without naming a test)"]
        return failed, code is None


def try_fault(slot, fault, excluded, logs, timeout):
    started = time.monotonic()
    log = logs / f"{fault.id}.log"
    log.write_text(f"{fault.id}: {fault.effect}\n")
    path = slot.src / fault.file
    if not path.is_file():
        return Outcome(fault, "not applicable", note=f"{fault.file} is gone")
    text = path.read_text(encoding="utf-8")
    count = text.count(fault.original)
    if count != 1:
        return Outcome(fault, "not applicable", note="its original code is not in the file" if count == 0
                       else f"its original code is in the file {count} times")
    names = slot.select(fault.tests, excluded)
    if not names:
        return Outcome(fault, "not applicable", note=f"no test matches {fault.tests!r}")
    targets = sorted({slot.tests[n][1] for n in names if slot.tests[n][2]})
    try:
        path.write_text(text.replace(fault.original, fault.replacement), encoding="utf-8")
        # A test that runs a script may run any program of the build: everything is built then.
        build = ["cmake", "--build", slot.build, "-j", str(slot.build_jobs)]
        if all(slot.tests[n][2] for n in names):
            build += ["--target", *targets]
        if run(build, log)[0] != 0:
            return Outcome(fault, "not built", seconds=time.monotonic() - started)
        failed, hung = slot.run_tests(names, log, timeout)
    finally:
        path.write_text(text, encoding="utf-8")
    seconds = time.monotonic() - started
    if hung:
        return Outcome(fault, "caught", failed[0] if failed else "", f"hung past {timeout} s", seconds)
    if failed:
        return Outcome(fault, "caught", failed[0], f"of {len(names)} tests", seconds)
    return Outcome(fault, "survived", note=f"{len(names)} tests passed", seconds=seconds)


def write_results(outcomes, baseline_failures, path, elapsed):
    built = [o for o in outcomes if o.result in ("caught", "survived")]
    caught = [o for o in built if o.result == "caught"]
    lines = ["# Planted faults: what the tests catch", "",
             f"Caught {len(caught)} of {len(built)} faults that built"
             + (f" ({100 * len(caught) / len(built):.0f} %)" if built else "")
             + f"; {sum(o.result == 'not built' for o in outcomes)} not built, "
             + f"{sum(o.result == 'not applicable' for o in outcomes)} not applicable. "
             + f"The run took {elapsed / 60:.1f} minutes.", ""]
    if baseline_failures:
        lines += ["Tests that failed on the unchanged tree, left out of every fault's run: "
                  + ", ".join(sorted(baseline_failures)), ""]
    lines += ["| id | area | result | first failing test | note |", "|---|---|---|---|---|"]
    for o in outcomes:
        lines.append(f"| {o.fault.id} | {o.fault.area} | {o.result} | {o.first_failure} | {o.note} |")
    survivors = [o for o in outcomes if o.result == "survived"]
    if survivors:
        lines += ["", "## Survivors: what each would do to a user", ""]
        for o in survivors:
            lines.append(f"- **{o.fault.id}** ({o.fault.file}): {o.fault.effect}")
    path.write_text("\n".join(lines) + "\n")
    return len(caught), len(built)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("ids", nargs="*", help="fault ids or shell patterns of them (all when none)")
    parser.add_argument("--faults", default=str(HERE / "faults.txt"))
    parser.add_argument("--check", action="store_true", help="only say which faults apply to the worktree")
    arguments = parser.parse_args()

    faults = parse_faults(Path(arguments.faults))
    if arguments.ids:
        faults = [f for f in faults if any(fnmatch.fnmatch(f.id, p) for p in arguments.ids)]
        if not faults:
            raise SystemExit("no fault has such an id")
    if arguments.check:
        for f in faults:
            count = (ROOT / f.file).read_text(encoding="utf-8").count(f.original) if (ROOT / f.file).is_file() else 0
            print(f"{f.id}: {'applies' if count == 1 else 'not applicable' if count == 0 else f'{count} times'}")
        return

    slots_wanted = int(os.environ.get("MUTANT_SLOTS", "4"))
    build_jobs = int(os.environ.get("MUTANT_BUILD_JOBS", "2"))
    test_jobs = int(os.environ.get("MUTANT_TEST_JOBS", "3"))
    timeout = int(os.environ.get("MUTANT_TEST_TIMEOUT", "300"))
    base = ROOT / "build" / "mutants"
    logs = base / "logs"
    logs.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()

    slots = [Slot(k, base, build_jobs, test_jobs) for k in range(min(slots_wanted, len(faults)))]
    print(f"Preparing {len(slots)} slots in {base} ...", flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(slots)) as pool:
        list(pool.map(Slot.prepare, slots))

    # The tests the faults name must pass on the unchanged tree, or their failing would prove nothing.
    everything = sorted({n for f in faults for n in slots[0].select(f.tests, set())})
    print(f"Baseline: {len(everything)} tests on the unchanged tree ...", flush=True)
    slots[0].test_jobs = test_jobs * len(slots)
    baseline_failures, hung = slots[0].run_tests(everything, logs / "baseline.log", timeout * 2, stop_at_failure=False)
    slots[0].test_jobs = test_jobs
    baseline_failures = set(baseline_failures)
    if hung:
        raise SystemExit(f"the unchanged tree's tests hung, see {logs / 'baseline.log'}")
    if baseline_failures:
        print("Failing on the unchanged tree, left out: " + ", ".join(sorted(baseline_failures)), flush=True)

    free = list(slots)
    lock = threading.Lock()
    outcomes = {}

    def work(fault):
        with lock:
            slot = free.pop()
        try:
            outcome = try_fault(slot, fault, baseline_failures, logs, timeout)
        finally:
            with lock:
                free.append(slot)
        outcomes[fault.id] = outcome
        print(f"{fault.id:8} {outcome.result:15} {outcome.seconds:6.0f} s  {outcome.first_failure or outcome.note}",
              flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(slots)) as pool:
        list(pool.map(work, faults))

    results = base / "results.md"
    caught, built = write_results([outcomes[f.id] for f in faults], baseline_failures, results,
                                  time.monotonic() - started)
    print(f"\nCaught {caught} / built {built}" + (f" ({100 * caught / built:.0f} %)" if built else "")
          + f"; the table is in {results}")
    for f in faults:
        if outcomes[f.id].result == "survived":
            print(f"  survived {f.id}: {f.effect}")


if __name__ == "__main__":
    main()
