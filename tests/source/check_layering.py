#!/usr/bin/env python3
"""The layers, checked against the table "What each library may use" of
ARCHITECTURE.md: the one place that says which library holds which files and
which libraries each may use.

In the sources (src/, sim/ and their CMakeLists.txt):
- every source file belongs to a row of the table, and the build puts it in
  the library of that row;
- every #include of a project header and every target_link_libraries of a
  project library is one the including or linking row may use;
- no two source units of one library include each other, even round about.
On what was built (with --build), the archives under src/ and sim/ read with nm:
- a library needs symbols only of the libraries its row may use;
- the libraries depend on one another in no cycle, and the object files of
  one library neither;
- no library needs a symbol that only a program or a test defines.
Besides, nothing outside src/shell/ and tests/shell/ includes a header of
src/shell/: the top is included by no one below it.

Usage: check_layering.py --source DIR [--build DIR] [--nm NM]
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys

STRONG = set("TDBRG")  # code, data, bss, read-only, small data
SOURCE_ENDINGS = (".cpp", ".h")
TABLE_TITLE = "## What each library may use"


# The table ---------------------------------------------------------------


class Row:
    def __init__(self, name, files, uses, line):
        self.name = name
        self.files = files  # folders end in "/", other entries are file patterns
        self.uses = uses
        self.line = line


def read_table(source):
    """The rows of the table, by library name, and the faults of the table
    itself."""
    path = os.path.join(source, "ARCHITECTURE.md")
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        return {}, [f"ARCHITECTURE.md: cannot read it: {e.strerror}"]
    try:
        start = lines.index(TABLE_TITLE)
    except ValueError:
        return {}, [f"ARCHITECTURE.md: no section {TABLE_TITLE[3:]!r}"]
    rows, faults = {}, []
    in_table = False
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith("#"):
            break
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or set(cells[0]) <= set("-: "):
            continue  # the header's rule
        names = re.findall(r"`([^`]+)`", cells[0])
        if cells[0] == "library":
            continue
        if len(names) != 1:
            faults.append(f"ARCHITECTURE.md:{number}: a row names one library, not {cells[0]!r}")
            continue
        # Files are the entries with a "/", uses the project's libraries: the
        # rest of a cell is words for the reader.
        files = [f for f in re.findall(r"`([^`]+)`", cells[1]) if "/" in f]
        uses = re.findall(r"`(dz_[A-Za-z0-9_]+)`", cells[2])
        row = Row(names[0], files, uses, number)
        if row.name in rows:
            faults.append(f"ARCHITECTURE.md:{number}: {row.name} has a row already")
        rows[row.name] = row
    if not rows:
        faults.append(f"ARCHITECTURE.md:{start + 1}: the table has no rows")
    for row in rows.values():
        for used in row.uses:
            if used not in rows:
                faults.append(f"ARCHITECTURE.md:{row.line}: {row.name} may use {used}, which has no row")
    return rows, faults


def owner(rows, rel):
    """The row holding the file rel (a path with "/"): the most particular
    entry wins, a file pattern over a folder, a deeper folder over its parent."""
    best, best_rank = None, None
    for row in rows.values():
        for entry in row.files:
            if entry.endswith("/"):
                rank = (0, len(entry)) if rel.startswith(entry) else None
            else:
                rank = (1, len(entry)) if fnmatch.fnmatchcase(rel, entry) else None
            if rank is not None and (best_rank is None or rank > best_rank):
                best, best_rank = row, rank
    return best


def rule_text(row):
    uses = ", ".join(row.uses) if row.uses else "none of the others"
    return f"{row.name} may use {uses} (ARCHITECTURE.md:{row.line})"


# The sources ---------------------------------------------------------------


def source_files(source):
    """Every source file of src/ and sim/, as paths with "/" below source."""
    found = []
    for top in ("src", "sim"):
        for root, dirs, files in os.walk(os.path.join(source, top)):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(SOURCE_ENDINGS):
                    found.append(os.path.relpath(os.path.join(root, f), source).replace(os.sep, "/"))
    return found


INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def includes(source, rel):
    """(line number, the included file below source) of each #include "..."
    that names a file of the tree; the others are the system's or generated."""
    with open(os.path.join(source, rel), encoding="utf-8", errors="replace") as f:
        text = f.read().split("\n")
    for number, line in enumerate(text, 1):
        m = INCLUDE_LINE.match(line)
        if not m:
            continue
        for base in (os.path.dirname(rel), "src"):
            target = os.path.normpath(os.path.join(base, m.group(1))).replace(os.sep, "/")
            if os.path.isfile(os.path.join(source, target)):
                yield number, target
                break


def unit(rel):
    """A source unit: a .cpp and its header are one."""
    return os.path.splitext(rel)[0]


def check_includes(source, rows, files):
    faults = []
    edges = {}
    for rel in files:
        row = owner(rows, rel)
        if row is None:
            faults.append(f"{rel}: no row of the table in ARCHITECTURE.md holds it")
            continue
        for number, target in includes(source, rel):
            to = owner(rows, target)
            if to is None or to is row:
                if to is row and unit(target) != unit(rel):
                    edges.setdefault((row.name, unit(rel)), set()).add(unit(target))
                continue
            if to.name not in row.uses:
                faults.append(f"{rel}:{number}: includes {target} of {to.name}, but {rule_text(row)}")
    graphs = {}
    for (name, u), targets in edges.items():
        graph = graphs.setdefault(name, {})
        graph.setdefault(u, set()).update(targets)
        for t in targets:
            graph.setdefault(t, set())
    for name in sorted(graphs):
        for part in circles(graphs[name]):
            faults.append(f"source files of {name} include each other: " + ", ".join(part))
    return faults


COMMAND = re.compile(r"\b(add_library|add_executable|target_sources|target_link_libraries)\s*\(([^)]*)\)", re.S)
KEYWORDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL"}


def cmake_files(source):
    yield "CMakeLists.txt"
    for top in ("src", "sim"):
        for root, dirs, files in os.walk(os.path.join(source, top)):
            dirs.sort()
            if "CMakeLists.txt" in files:
                yield os.path.relpath(os.path.join(root, "CMakeLists.txt"), source).replace(os.sep, "/")


def check_build_files(source, rows):
    """The sources each target is built from lie in its row, and each project
    library it links is one its row may use."""
    faults = []
    for rel in cmake_files(source):
        path = os.path.join(source, rel)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        folder = os.path.dirname(rel)
        for m in COMMAND.finditer(text):
            number = text.count("\n", 0, m.start()) + 1
            words = [w for w in m.group(2).split() if w not in KEYWORDS]
            if not words or words[0].startswith("$"):
                continue
            target = words[0]
            row = rows.get(target)
            if m.group(1) == "target_link_libraries":
                for lib in words[1:]:
                    used = rows.get(lib)
                    if used is None:
                        if lib.startswith("dz_"):
                            faults.append(f"{rel}:{number}: {target} links {lib}, which has no row in the table")
                        continue
                    if row is None:
                        faults.append(f"{rel}:{number}: {target} links {lib} but has no row in the table")
                    elif lib not in row.uses:
                        faults.append(f"{rel}:{number}: {target} links {lib}, but {rule_text(row)}")
                continue
            for word in words[1:]:
                if "${CMAKE_CURRENT_BINARY_DIR}" in word or "${PROJECT_BINARY_DIR}" in word:
                    continue  # generated
                word = word.replace("${PROJECT_SOURCE_DIR}/", "").replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")
                if not word.endswith(SOURCE_ENDINGS) or word.startswith("$"):
                    continue
                file = word if word.startswith(("src/", "sim/")) else os.path.join(folder, word)
                file = os.path.normpath(file).replace(os.sep, "/")
                held = owner(rows, file)
                if row is None:
                    faults.append(f"{rel}:{number}: {target} has no row in the table")
                    break
                if held is not row:
                    where = held.name if held else "no row"
                    faults.append(f"{rel}:{number}: {target} is built from {file}, which the table gives to {where}")
    return faults


SHELL_INCLUDE = re.compile(r'^\s*#\s*include\s*"shell/', re.M)


def upward_includes(source):
    """Files below the top that include a header of src/shell/."""
    allowed = ("src/shell/", "tests/shell/")
    bad = []
    for top in ("src", "sim", "tests"):
        for root, _, files in os.walk(os.path.join(source, top)):
            for f in files:
                if not f.endswith((".cpp", ".h", ".cc", ".hpp")):
                    continue
                path = os.path.join(root, f)
                rel = os.path.relpath(path, source).replace(os.sep, "/")
                if rel.startswith(allowed):
                    continue
                with open(path, encoding="utf-8", errors="replace") as text:
                    if SHELL_INCLUDE.search(text.read()):
                        bad.append(rel)
    return sorted(bad)


# What was built ------------------------------------------------------------


def members(nm, path):
    """{member: (defined, undefined)} of an archive or an object file."""
    out = subprocess.run([nm, "-P", path], capture_output=True, text=True, check=True).stdout
    found = {}
    current = found.setdefault(os.path.basename(path), (set(), set()))
    for line in out.splitlines():
        if line.endswith(":"):
            m = re.search(r"\[(.*)\]:$", line)
            current = found.setdefault(m.group(1) if m else line[:-1], (set(), set()))
            continue
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            current[1].add(name)
        elif kind in STRONG:
            current[0].add(name)
    return {k: v for k, v in found.items() if v[0] or v[1]}


def symbols(nm, path):
    """(defined, undefined) symbol sets of an archive or an object file."""
    defined, undefined = set(), set()
    for d, u in members(nm, path).values():
        defined |= d
        undefined |= u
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


def circles(graph):
    """The strongly connected parts of graph with more than one node, each
    a sorted list."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                part.append(top)
                if top == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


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


def member_circles(parts):
    """The circles among the object files of one archive."""
    definer = {}
    for name, (defined, _) in parts.items():
        for s in defined:
            definer[s] = name
    graph = {name: {definer[s] for s in needed if s in definer} - {name} for name, (_, needed) in parts.items()}
    return circles(graph)


def check_built(build, nm, rows):
    faults = []
    archives = library_archives(build)
    if not archives:
        return [f"no library archives under {build}: build first"]
    parts, defs, needs = {}, {}, {}
    for name, path in archives.items():
        parts[name] = members(nm, path)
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
        row = rows.get(name)
        if row is None:
            faults.append(f"{name} is built but has no row in the table")
        for s in sorted(wanted):
            if s in definer:
                for lib in sorted(definer[s] - {name}):
                    if row is not None and lib not in row.uses and lib not in graph[name]:
                        faults.append(f"{name} needs {s} of {lib}, but {rule_text(row)}")
                    graph[name].add(lib)
            elif s in outside:
                faults.append(f"{name} needs {s}, which only a program or a test defines")
    cycle = find_cycle(graph)
    if cycle:
        faults.append("the libraries depend on one another in a cycle: " + " -> ".join(cycle))
    for name in sorted(parts):
        for part in member_circles(parts[name]):
            faults.append(f"the object files of {name} need one another in a circle: " + ", ".join(part))
    return faults


def check(source, build=None, nm="nm"):
    """The list of faults found; empty when the layers hold."""
    rows, faults = read_table(source)
    if rows:
        faults += check_includes(source, rows, source_files(source))
        faults += check_build_files(source, rows)
    for rel in upward_includes(source):
        faults.append(f"{rel} includes a header of src/shell/, the top")
    if build is not None:
        faults += check_built(build, nm, rows)
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build")
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()
    faults = check(args.source, args.build, args.nm)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
