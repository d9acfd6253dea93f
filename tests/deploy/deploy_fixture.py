# Builds the deployment test's world: shipped setup folders, 20 hosts with older installations, the inventory and the plan.
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tarfile

HOSTS = [f"h{n:02d}" for n in range(1, 21)]
# Hosts prepared to fail, each its own way: a /DIR that does not exist, a file where the backup
# folder belongs, a damaged archive beside a good one (the pack refused whole, nothing touched).
FAILING = {"h05": 2, "h12": 3, "h18": 7}
LIBRARY = ("Mervadex", "Library", "Tamborels")
SERVICES = ("Photo", "Apps", "Zumix", "services", "tamborels")
CONTENT = "mx5300alfa/services/tamborels"
PACKS = {
    "pack-a.tar": {"cover.jpg": b"new cover\n", "designs/rose.jpg": b"new rose\n",
                   "designs/shapes/leaf.jpg": b"new leaf\n", "Masks/square.png": b"new square mask\n"},
    # A picture big enough that the damaged copy can end in the middle of it.
    "pack-b.tar": {"back.jpg": b"new back\n" * 500, "designs/tulip.jpg": b"new tulip\n",
                   "Masks/circle.png": b"new circle mask\n"},
}


def sha(data):
    return hashlib.sha256(data).hexdigest()


def file_sha(path):
    with open(path, "rb") as f:
        return sha(f.read())


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def snapshot(root):
    """Every file under root as [path relative to root, sha256], sorted."""
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            files.append([os.path.relpath(path, root), file_sha(path)])
    return sorted(files)


def make_pack(work, name):
    source = os.path.join(work, "pack-sources", name)
    for rel, data in PACKS[name].items():
        write(os.path.join(source, CONTENT, rel), data)
    subprocess.run(["tar", "-C", source, "-cf", os.path.join(work, name), "mx5300alfa"], check=True)


def cut_off(archive):
    """The archive ending in the middle of its biggest file, as a broken download does."""
    with tarfile.open(archive) as tar:
        biggest = max(tar.getmembers(), key=lambda member: member.size)
    with open(archive, "rb") as f:
        return f.read(biggest.offset_data + biggest.size // 2)


def make_setup(folder, program, archives):
    """A setup folder as shipped: the program, its library, bin/tar linking to the system's tar, the archives."""
    os.makedirs(os.path.join(folder, "bin"))
    shutil.copy2(program, folder)
    shutil.copy2(os.path.join(os.path.dirname(program), "libTavrelLib10.so"), folder)
    os.symlink(os.path.realpath(shutil.which("tar")), os.path.join(folder, "bin", "tar"))
    for name, data in archives.items():
        write(os.path.join(folder, name), data)
    return {name: sha(data) for name, data in archives.items()}


def expected_content(layout, archives):
    """What the good archives put into the target: designs/ alone in the library folder, all else in services."""
    new = {}
    for name in archives:
        for rel, data in PACKS[name].items():
            if layout == "services":
                new[rel] = sha(data)
            elif rel.startswith("designs/"):
                new[rel[len("designs/"):]] = sha(data)
    return new


def make_host(work, n, host):
    base = os.path.join(work, "hosts", host)
    # Blanks in some paths: the setup folder, drive D: and /DIR must each travel as one argument.
    blanks = n % 3 == 0
    drive = os.path.join(base, "drive D" if blanks else "D")
    layout = "services" if n % 2 == 0 else "library"
    parts = SERVICES if layout == "services" else LIBRARY
    target = os.path.join(drive, *parts)
    old = {"cover.jpg": "cover", "rose.jpg": "rose", f"old-{host}.jpg": "own", "Extra.JPG": "extra",
           "notes.txt": "notes", "Masks/square.png": "square mask", "Masks/inner/edge.png": "edge mask"}
    for rel, what in old.items():
        write(os.path.join(target, rel), f"old {what} of {host}\n".encode())
    if n % 5 == 1:
        # An earlier backup, whose files must step aside rather than be replaced.
        for rel in ("cover.jpg", "Masks/square.png"):
            write(os.path.join(target + "_OLD", rel), f"older backup {rel} of {host}\n".encode())

    code = FAILING.get(host, 0)
    if code == 2:
        target = os.path.join(drive, "Mervadex", "Libary", "Tamborels")
    if code == 3:
        write(target + "_OLD", f"a file, not the backup folder, of {host}\n".encode())
    if n % 4 in (2, 3):
        dir_arg = "D:\\" + "\\".join(parts if code != 2 else ("Mervadex", "Libary", "Tamborels"))
    else:
        dir_arg = target
    installed = {0: ["pack-a.tar", "pack-b.tar"]}.get(code, [])
    target_rel = os.path.relpath(target, drive)
    return {
        "drive": drive,
        "setup_dir": os.path.join(base, "setup files" if blanks else "setup"),
        "dir_arg": dir_arg,
        "exit": code,
        "source": "damaged" if code == 7 else "good",
        "new": {os.path.join(target_rel, rel): s for rel, s in expected_content(layout, installed).items()},
        "before": snapshot(drive),
    }


def main(work, program):
    for name in PACKS:
        make_pack(work, name)
    with open(os.path.join(work, "pack-a.tar"), "rb") as f:
        pack_a = f.read()
    with open(os.path.join(work, "pack-b.tar"), "rb") as f:
        pack_b = f.read()
    shipped = {"good": {"pack-a.tar": pack_a, "pack-b.tar": pack_b},
               "damaged": {"pack-a.tar": pack_a, "pack-b.tar": cut_off(os.path.join(work, "pack-b.tar"))},
               "bare": {}}
    sources = {kind: os.path.join(work, "shipped", kind) for kind in shipped}
    archives = {kind: make_setup(sources[kind], program, shipped[kind]) for kind in shipped}

    hosts = {host: make_host(work, n, host) for n, host in enumerate(HOSTS, 1)}
    plan = {"sources": sources, "archives": archives, "hosts": hosts, "logs": os.path.join(work, "logs"),
            "pack_sums": sorted({sha(data) for pack in PACKS.values() for data in pack.values()})}
    with open(os.path.join(work, "plan.json"), "w") as f:
        json.dump(plan, f, indent=1)

    inventory_hosts = {}
    for host, h in hosts.items():
        inventory_hosts[host] = {"tamborels_setup_dir": h["setup_dir"], "tamborels_target": h["dir_arg"],
                                 "tamborels_environment": {"TAMBORELS_DRIVE_D": h["drive"]}}
        if h["source"] != "good":
            inventory_hosts[host]["tamborels_setup_src"] = sources[h["source"]]
    group_vars = {"ansible_connection": "local", "ansible_python_interpreter": "/usr/bin/python3",
                  "tamborels_setup_src": sources["good"], "tamborels_logs_dir": plan["logs"]}
    inventory = {"all": {"children": {"tamborels": {"hosts": inventory_hosts, "vars": group_vars}}}}
    # JSON is YAML: the yaml inventory plugin reads it as is.
    with open(os.path.join(work, "inventory.yml"), "w") as f:
        json.dump(inventory, f, indent=1)


if __name__ == "__main__":
    main(*sys.argv[1:])
