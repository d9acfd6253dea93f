#!/usr/bin/env python3
"""The include graph of the program's own code: each include goes down the layers, never up or sideways,
and no unit (a header with its source) reaches itself through the units it includes.

Usage: check_layers.py <source root> [--graph]. Prints each offending include and each circle, and ends
with 1 when there is one; --graph prints the components and the units each one includes besides.
"""
import os
import re
import sys

# Each component of the tree, by the folder its files lie in (the longest folder that matches wins),
# with the components it stands on, as its CMake target links them.
COMPONENTS = {
    "platform/base": [],
    "platform/win32": ["platform/base"],
    "platform/tnt": ["platform/win32", "platform/base"],
    "platform/archive": ["platform/win32", "platform/base"],
    "platform/vcl": ["platform/tnt", "platform/win32", "platform/base"],
    "logging/tavrellib": ["logging", "platform/win32", "platform/base"],
    "logging": ["platform/tnt", "platform/win32", "platform/base"],
    "fileutils": ["logging", "platform/vcl", "platform/tnt", "platform/win32", "platform/base"],
    "installer": ["fileutils", "logging", "platform/vcl", "platform/archive", "platform/tnt", "platform/win32",
                  "platform/base"],
}
# The GUI drivers stand on the model they drive.
COMPONENTS["platform/vcl/drivers"] = ["platform/vcl"] + COMPONENTS["platform/vcl"]
# Where a bare include ("U_FileUtils.h") is looked for after the including file's own folder: the
# include folders that the targets export.
EXPORTED = ["installer", "fileutils", "logging", "logging/tavrellib"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def component_of(path):
    best = None
    for folder in COMPONENTS:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def resolve(root, including, name):
    """The file, relative to root, that `#include "name"` in `including` reads; None for one outside the tree."""
    candidates = [os.path.join(os.path.dirname(including), name), os.path.join("platform", name)]
    candidates += [os.path.join(folder, name) for folder in EXPORTED]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def sources(root):
    for top in ("platform", "installer", "fileutils", "logging"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def includes(root):
    """Every include of the tree's own headers: (including file, included file)."""
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            target = resolve(root, path, name)
            if target is not None:
                yield path, target


def circles(edges):
    """The groups of units that reach each other (Tarjan's strongly connected components of size > 1)."""
    graph = {}
    for source, target in edges:
        graph.setdefault(source, set()).add(target)
        graph.setdefault(target, set())
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for successor in sorted(graph[node]):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def units(root, edges):
    """Each file's unit: its path without the extension; a source with no header of its own (a part of
    a class kept apart, a host's implementation of a contract) belongs to the unit of its first include
    when that lies in the same component."""
    first = {}
    for path, target in edges:
        first.setdefault(path, target)
    unit = {}
    for path in sources(root):
        stem = os.path.splitext(path)[0]
        own = path.endswith(".h") or os.path.isfile(os.path.join(root, stem + ".h"))
        part = path in first and not own and component_of(first[path]) == component_of(path)
        unit[path] = os.path.splitext(first[path])[0] if part else stem
    return unit


def main(root, *options):
    faults = 0
    unit_edges = set()
    component_edges = {}
    edges = list(includes(root))
    unit_of = units(root, edges)
    for path, target in edges:
        source_component, target_component = component_of(path), component_of(target)
        if source_component != target_component:
            component_edges.setdefault(source_component, set()).add(target_component)
            if target_component not in COMPONENTS.get(source_component, []):
                print(f"{path}: includes {target}, of {target_component}, which {source_component} does not stand on")
                faults += 1
        unit, included = unit_of[path], unit_of[target]
        if unit != included:
            unit_edges.add((unit, included))
    for group in circles(unit_edges):
        print("units that include each other: " + " -> ".join(group))
        faults += 1
    if "--graph" in options:
        for component in sorted(component_edges):
            print(f"{component} includes {', '.join(sorted(component_edges[component]))}")
    if faults == 0:
        print("Every include goes down the layers, and no unit reaches itself through others.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
