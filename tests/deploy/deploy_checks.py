# Checks a deployment run against the plan: the recap, each host's exit code and fetched log, and every host's disk.
import collections
import json
import os
import re
import sys

from deploy_fixture import file_sha, snapshot

MEANINGS = {0: "installed", 1: "no archives", 2: "target folder missing", 3: "target not ready",
            4: "stopped part-way and not undone", 7: "the pack cannot be installed"}
RECAP = re.compile(r"^(\S+)\s+: ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+)")
REPORT = re.compile(r'"msg": "(\S+): exit code (-?\d+) ')
TRIES = re.compile(r'"msg": "(\S+): exit code -?\d+ .*, after (\d+) tries"')
STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ")
EXIT_LINE = re.compile(STAMP.pattern + r"Exit code (-?\d+): ")
RECEIPT = re.compile(r"(^|/)tamborels-pack-[0-9a-f]{16}\.receipt$")


class Checks:
    def __init__(self):
        self.faults = []

    def expect(self, ok, what):
        if not ok:
            self.faults.append(what)
        return ok


def recap_and_codes(output):
    recap = {m[1]: [int(m[i]) for i in (3, 4, 5)] for m in map(RECAP.match, output) if m}
    codes = {m[1]: int(m[2]) for m in map(REPORT.search, output) if m}
    return recap, codes


def check_log(c, host, h, code, logs):
    path = os.path.join(logs, host, "tamborels-setup.log")
    if not c.expect(os.path.isfile(path), f"{host}: no log fetched to {path}"):
        return
    with open(path, "rb") as f:
        data = f.read()
    try:
        lines = data.decode("utf-8").splitlines()
    except UnicodeDecodeError as error:
        c.expect(False, f"{host}: the log is not UTF-8: {error}")
        return
    if not c.expect(lines, f"{host}: the fetched log is empty"):
        return
    unstamped = [line for line in lines if not STAMP.match(line)]
    c.expect(not unstamped, f"{host}: log lines without a timestamp: {unstamped[:3]}")
    c.expect("Tamborels V2 Setup 2.0 started" in lines[0], f"{host}: first log line is {lines[0]!r}")
    last = EXIT_LINE.match(lines[-1])
    c.expect(last and int(last[1]) == code,
             f"{host}: the log's last line should give exit code {code}, it is {lines[-1]!r}")
    target = h["dir_arg"].rstrip("\\/")
    c.expect(any(target in line for line in lines), f"{host}: the log never names the target {target}")
    return lines


def check_disk(c, host, h, plan):
    before = {path: s for path, s in h["before"]}
    after = {path: s for path, s in snapshot(h["drive"])}
    left = collections.Counter(before.values())
    left.subtract(collections.Counter(after.values()))
    lost = [path for path, s in before.items() if left[s] > 0]
    c.expect(not lost, f"{host}: original files lost from the drive: {lost}")
    if h["exit"] in (2, 3, 7):
        changed = sorted(set(before.items()) ^ set(after.items()))
        c.expect(not changed, f"{host}: the drive changed though nothing was to be installed: {changed}")
    # Pack content exactly where it belongs: every expected file, and no pack file elsewhere.
    pack = set(plan["pack_sums"])
    arrived = {path: s for path, s in after.items() if s in pack}
    missing = sorted(set(h["new"].items()) - set(arrived.items()))
    stray = sorted(set(arrived.items()) - set(h["new"].items()))
    c.expect(not missing, f"{host}: new content missing: {missing}")
    c.expect(not stray, f"{host}: pack content where none belongs: {stray}")
    # A host with the pack in place has its receipt in the target, naming each archive; no other has one.
    receipts = [path for path in after if RECEIPT.search(path)]
    if h["exit"] == 0:
        target = os.path.commonpath(list(h["new"]))
        if c.expect(len(receipts) == 1 and os.path.dirname(receipts[0]) in (target, os.path.dirname(target)),
                    f"{host}: receipts {receipts}, expected one in the target"):
            with open(os.path.join(h["drive"], receipts[0]), encoding="utf-8") as f:
                lines = f.read().splitlines()
            for name, digest in plan["archives"][h["source"]].items():
                c.expect(any(line.startswith(f"archive: {digest} ") and line.endswith(f" {name}") for line in lines),
                         f"{host}: the receipt does not name {name} with its SHA-256: {lines}")
    else:
        c.expect(not receipts, f"{host}: a receipt though the pack was not installed: {receipts}")
    # Whatever else lies on the drive is an original: a cut-off file or a leftover of the unpacking is not.
    originals = set(before.values())
    unknown = sorted(path for path, s in after.items() if s not in originals and s not in pack and path not in receipts)
    c.expect(not unknown, f"{host}: files on the drive that are neither original nor pack content: {unknown}")


def check_archives(c, host, folder, expected):
    sums = {name: file_sha(os.path.join(folder, name)) for name in os.listdir(folder) if name.endswith(".tar")}
    c.expect(sums == expected, f"{host}: archives in {folder} are {sums}, shipped {expected}")


def check_run(plan, output):
    """The 20-host run: recap, exit codes, logs, disks, setup folders."""
    c = Checks()
    recap, codes = recap_and_codes(output)
    for host, h in plan["hosts"].items():
        code = h["exit"]
        got = recap.get(host)
        want = "changed" if code == 0 else "failed"
        if c.expect(got is not None, f"{host}: no recap line"):
            changed, unreachable, failed = got
            ok = unreachable == 0 and (failed == 0 and changed > 0 if code == 0 else failed == 1)
            c.expect(ok, f"{host}: recap changed={changed} unreachable={unreachable} failed={failed}, "
                         f"expected {want} (exit code {code})")
        c.expect(codes.get(host) == code, f"{host}: exit code {codes.get(host)}, expected {code} ({MEANINGS[code]})")
        lines = check_log(c, host, h, code, plan["logs"])
        if lines and code in (0, 7):
            for name in plan["archives"][h["source"]]:
                c.expect(any(name in line for line in lines), f"{host}: the log never names archive {name}")
        check_disk(c, host, h, plan)
        check_archives(c, host, h["setup_dir"], plan["archives"][h["source"]])
    for kind, folder in plan["sources"].items():
        check_archives(c, f"shipped {kind}", folder, plan["archives"][kind])
    counts = collections.Counter("failed" if r[2] else "changed" if r[0] else "ok" for r in recap.values())
    print(f"recap: {counts['changed']} changed, {counts['failed']} failed, {counts['ok']} ok")
    return c.faults


def check_rerun(plan, output, host):
    """A run of a pack without archives, a second time: exit code 1 is ok, and nothing changed."""
    c = Checks()
    recap, codes = recap_and_codes(output)
    h = plan["hosts"][host]
    c.expect(recap.get(host) == [0, 0, 0], f"{host}: recap (changed, unreachable, failed) {recap.get(host)}, "
                                            "expected (0, 0, 0) for exit code 1")
    c.expect(codes.get(host) == 1, f"{host}: exit code {codes.get(host)}, expected 1")
    check_log(c, host, h, 1, plan["logs"] + "-bare")
    after_run = {path: s for path, s in h["after"]}
    now = {path: s for path, s in snapshot(h["drive"])}
    c.expect(now == after_run, f"{host}: the drive changed: {sorted(set(now.items()) ^ set(after_run.items()))}")
    check_archives(c, host, h["setup_dir"], {})
    return c.faults


def check_busy(plan, output, host, work):
    """A run on a target that another setup held for a while: tried again, and then installed."""
    c = Checks()
    recap, codes = recap_and_codes(output)
    h = plan["hosts"][host]
    got = recap.get(host)
    c.expect(got is not None and got[0] > 0 and got[1:] == [0, 0],
             f"{host}: recap (changed, unreachable, failed) {got}, expected changed")
    c.expect(codes.get(host) == 0, f"{host}: exit code {codes.get(host)}, expected 0 after the holder ended")
    tries = {m[1]: int(m[2]) for m in map(TRIES.search, output) if m}
    c.expect(tries.get(host, 1) > 1, f"{host}: installed at the first try, though another setup held the target")
    c.expect(any(f"FAILED - RETRYING: [{host}]" in line for line in output), f"{host}: the playbook never tried again")
    check_log(c, host, h, 0, plan["logs"] + "-busy")
    with open(os.path.join(work, "holder.log"), encoding="utf-8") as f:
        holder = f.read().splitlines()
    c.expect(holder and holder[-1].endswith(" Exit code 0: installed"), f"the holder's log ends {holder[-1:]}")
    # Nothing of the drive before is lost; the pack is in the target (the holder's copy of it in the backup).
    # A receipt is the setup's, not the user's: each installation writes its own in place of the last.
    left = collections.Counter(s for path, s in h["after"] if not RECEIPT.search(path))
    left.subtract(collections.Counter(s for _, s in snapshot(h["drive"])))
    c.expect(not +left, f"{host}: files lost from the drive: {sorted(+left)}")
    now = dict(snapshot(h["drive"]))
    missing = sorted(path for path, s in h["new"].items() if now.get(path) != s)
    c.expect(not missing, f"{host}: new content missing: {missing}")
    return c.faults


def check_second(plan, output, touched):
    """The same play again over every host, one of whose pack files was deleted by hand in between:
    where the pack is in place the host is ok and its drive as the first play left it, backup folder
    included; the touched host is installed again; the hosts that failed fail as before."""
    c = Checks()
    recap, codes = recap_and_codes(output)
    for host, h in plan["hosts"].items():
        got = recap.get(host)
        if not c.expect(got is not None, f"{host}: no recap line"):
            continue
        now = dict(snapshot(h["drive"]))
        if h["exit"] != 0:
            c.expect(got[2] == 1 and codes.get(host) == h["exit"],
                     f"{host}: recap {got}, exit code {codes.get(host)}, expected to fail with {h['exit']} again")
        elif host == touched:
            c.expect(got[0] > 0 and got[1:] == [0, 0] and codes.get(host) == 0,
                     f"{host}: recap {got}, exit code {codes.get(host)}, expected installed again")
            missing = sorted(path for path, s in h["new"].items() if now.get(path) != s)
            c.expect(not missing, f"{host}: new content missing after the second play: {missing}")
        else:
            c.expect(got == [0, 0, 0] and host not in codes,
                     f"{host}: recap (changed, unreachable, failed) {got}, expected ok with no installation")
            after = dict(h["after"])
            c.expect(now == after, f"{host}: the second play changed the drive: {sorted(set(now.items()) ^ set(after.items()))}")
            c.expect(any(f'"msg": "{host}: installed: tamborels-pack-' in line for line in output),
                     f"{host}: the play does not report the pack in place")
    counts = collections.Counter("failed" if r[2] else "changed" if r[0] else "ok" for r in recap.values())
    print(f"second play: {counts['changed']} changed, {counts['failed']} failed, {counts['ok']} ok")
    return c.faults


def delete_pack_file(plan, host):
    """Deletes the first file of the pack on the host, as a hand in the target would."""
    h = plan["hosts"][host]
    os.remove(os.path.join(h["drive"], sorted(h["new"])[0]))


def print_paths(plan, host):
    """The host's drive D:, its /DIR and its log, one a line, for the shell."""
    h = plan["hosts"][host]
    print(h["drive"], h["dir_arg"], os.path.join(h["setup_dir"], "tamborels-setup.log"), sep="\n")


def main(mode, work, *args):
    """run <output>, second <output> <touched host>, rerun <output> <host>, busy <output> <host>: check a run;
    paths <host>: print a host's paths; delete <host>: delete a file of the pack on the host."""
    with open(os.path.join(work, "plan.json")) as f:
        plan = json.load(f)
    if mode == "paths":
        print_paths(plan, *args)
        return 0
    if mode == "delete":
        delete_pack_file(plan, *args)
        return 0
    output_file, *host = args
    with open(output_file) as f:
        output = f.read().splitlines()
    if mode == "run":
        faults = check_run(plan, output)
        for h in plan["hosts"].values():
            h["after"] = snapshot(h["drive"])
        with open(os.path.join(work, "plan.json"), "w") as f:
            json.dump(plan, f, indent=1)
    elif mode == "rerun":
        faults = check_rerun(plan, output, *host)
    elif mode == "second":
        faults = check_second(plan, output, *host)
    else:
        faults = check_busy(plan, output, *host, work)
    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
