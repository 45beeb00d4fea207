#!/usr/bin/env python3
"""The layers, checked on what was built and on the includes.

The libraries' archives (under src/ and sim/ of the build) are read with nm.
A library depends on the archives that define the symbols it needs, and:
- those dependencies form no cycle;
- no library needs a symbol that only a program or a test defines.
In the sources, nothing outside src/shell/ and tests/shell/ includes a header
of src/shell/: the top is included by no one below it.

Usage: layering_test.py --build DIR --source DIR [--nm NM]
"""

import argparse
import os
import re
import subprocess
import sys

STRONG = set("TDBRG")  # code, data, bss, read-only, small data


def symbols(nm, path):
    """(defined, undefined) symbol sets of an archive or an object file."""
    out = subprocess.run([nm, "-P", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(":"):
            continue  # an archive member's header
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in STRONG:
            defined.add(name)
    return defined, undefined - defined


def library_archives(build):
    found = {}
    for top in ("src", "sim"):
        for root, _, files in os.walk(os.path.join(build, top)):
            for f in files:
                if f.startswith("lib") and f.endswith(".a"):
                    found[f[3:-2]] = os.path.join(root, f)
    return found


def outside_objects(build, libraries):
    """Every object file of a program or a test: those of no library here."""
    own_dirs = {name + ".dir" for name in libraries}
    for root, _, files in os.walk(build):
        if os.path.basename(root) in own_dirs or any(d in own_dirs for d in root.split(os.sep)):
            continue
        # A shim preloaded by the fault tests defines the system's own calls;
        # they stay the system's.
        if any(d.endswith("_shim.dir") for d in root.split(os.sep)):
            continue
        for f in files:
            if f.endswith(".o") or f.endswith(".obj"):
                yield os.path.join(root, f)
    for root, _, files in os.walk(os.path.join(build, "tests")):
        for f in files:
            if f.endswith(".a"):
                yield os.path.join(root, f)


def find_cycle(graph):
    """One cycle of graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph[node]):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s*"shell/', re.M)


def upward_includes(source):
    """Files below the top that include a header of src/shell/."""
    allowed = (os.path.join("src", "shell") + os.sep, os.path.join("tests", "shell") + os.sep)
    bad = []
    for top in ("src", "sim", "tests"):
        for root, _, files in os.walk(os.path.join(source, top)):
            for f in files:
                if not f.endswith((".cpp", ".h", ".cc", ".hpp")):
                    continue
                path = os.path.join(root, f)
                rel = os.path.relpath(path, source)
                if rel.startswith(allowed):
                    continue
                with open(path, encoding="utf-8", errors="replace") as text:
                    if INCLUDE.search(text.read()):
                        bad.append(rel)
    return sorted(bad)


def check(build, source, nm):
    """The list of faults found; empty when the layers hold."""
    faults = []
    archives = library_archives(build)
    if not archives:
        return [f"no library archives under {build}: build first"]
    defs, needs = {}, {}
    for name, path in archives.items():
        defs[name], needs[name] = symbols(nm, path)
    definer = {}
    for name, defined in defs.items():
        for s in defined:
            definer.setdefault(s, set()).add(name)
    outside = set()
    for path in outside_objects(build, archives):
        outside |= symbols(nm, path)[0]

    graph = {name: set() for name in archives}
    for name, wanted in needs.items():
        for s in sorted(wanted):
            if s in definer:
                graph[name] |= definer[s] - {name}
            elif s in outside:
                faults.append(f"{name} needs {s}, which only a program or a test defines")
    cycle = find_cycle(graph)
    if cycle:
        faults.append("the libraries depend on one another in a cycle: " + " -> ".join(cycle))
    for rel in upward_includes(source):
        faults.append(f"{rel} includes a header of src/shell/, the top")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()
    faults = check(args.build, args.source, args.nm)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
