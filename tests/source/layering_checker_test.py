"""The layering check itself, run on small trees: three libraries in a row,
low, mid and high, each allowed only what is below it; each case breaks the
table once and expects the fault named with its file, its line and the rule."""

import os
import shutil
import subprocess
import sys

import pytest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layering.py")

TABLE = """\
# Architecture

## What each library may use

| library | files | may use |
|---|---|---|
| `dz_low` | `src/low/` | none |
| `dz_mid` | `src/mid/` | `dz_low` |
| `dz_high` | `src/high/` | `dz_mid`, `dz_low` |
| `prog` | `src/high/main.cpp` | `dz_high` |
"""
LOW_RULE = "dz_low may use none of the others (ARCHITECTURE.md:7)"
MID_RULE = "dz_mid may use dz_low (ARCHITECTURE.md:8)"

TREE = {
    "ARCHITECTURE.md": TABLE,
    "CMakeLists.txt": "add_subdirectory(src)\n",
    "src/CMakeLists.txt": "add_subdirectory(low)\nadd_subdirectory(mid)\nadd_subdirectory(high)\n",
    "src/low/CMakeLists.txt": "add_library(dz_low STATIC low.cpp)\n",
    "src/low/low.h": "#pragma once\nint low_value();\n",
    "src/low/low.cpp": '#include "low/low.h"\n\nint low_value() { return 1; }\n',
    "src/mid/CMakeLists.txt": "add_library(dz_mid STATIC mid.cpp)\ntarget_link_libraries(dz_mid PUBLIC dz_low)\n",
    "src/mid/mid.h": "#pragma once\nint mid_value();\n",
    "src/mid/mid.cpp": '#include "mid/mid.h"\n\n#include "low/low.h"\n\nint mid_value() { return low_value() + 1; }\n',
    "src/high/CMakeLists.txt": (
        "add_library(dz_high STATIC high.cpp)\n"
        "target_link_libraries(dz_high PUBLIC dz_mid)\n"
        "add_executable(prog main.cpp)\n"
        "target_link_libraries(prog PRIVATE dz_high)\n"
    ),
    "src/high/high.h": "#pragma once\nint high_value();\n",
    "src/high/high.cpp": '#include "high/high.h"\n\n#include "mid/mid.h"\n\nint high_value() { return mid_value() + 1; }\n',
    "src/high/main.cpp": '#include "high/high.h"\n\nint main() { return high_value(); }\n',
}


def make_tree(root, changes):
    files = dict(TREE)
    files.update(changes)
    for rel, text in files.items():
        if text is None:
            continue
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run_checker(source, build=None):
    args = [sys.executable, CHECKER, "--source", str(source)]
    if build is not None:
        args += ["--build", str(build)]
    r = subprocess.run(args, capture_output=True, text=True, timeout=60)
    return r.returncode, r.stdout.splitlines()


def test_the_tree_as_the_table_says_passes(tmp_path):
    make_tree(tmp_path, {})
    assert run_checker(tmp_path) == (0, [])


SOURCE_CASES = {
    "an include one layer up": (
        {"src/low/low.cpp": '#include "low/low.h"\n\n#include "mid/mid.h"\n\nint low_value() { return 1; }\n'},
        f"src/low/low.cpp:3: includes src/mid/mid.h of dz_mid, but {LOW_RULE}",
    ),
    "an include two layers up, from a header": (
        {"src/mid/mid.h": '#pragma once\n#include "high/high.h"\nint mid_value();\n'},
        f"src/mid/mid.h:2: includes src/high/high.h of dz_high, but {MID_RULE}",
    ),
    "a link up": (
        {"src/low/CMakeLists.txt": "add_library(dz_low STATIC low.cpp)\ntarget_link_libraries(dz_low PUBLIC dz_mid)\n"},
        f"src/low/CMakeLists.txt:2: dz_low links dz_mid, but {LOW_RULE}",
    ),
    "a link to a library the table does not know": (
        {"src/mid/CMakeLists.txt": "add_library(dz_mid STATIC mid.cpp)\ntarget_link_libraries(dz_mid PUBLIC dz_low dz_x)\n"},
        "src/mid/CMakeLists.txt:2: dz_mid links dz_x, which has no row in the table",
    ),
    "a file built into another row's library": (
        {"src/mid/CMakeLists.txt": "add_library(dz_mid STATIC mid.cpp ../low/low.cpp)\n"},
        "src/mid/CMakeLists.txt:1: dz_mid is built from src/low/low.cpp, which the table gives to dz_low",
    ),
    "a file in no row": (
        {"src/other/other.cpp": "int other() { return 0; }\n"},
        "src/other/other.cpp: no row of the table in ARCHITECTURE.md holds it",
    ),
    "two files of one library that include each other": (
        {
            "src/mid/CMakeLists.txt": "add_library(dz_mid STATIC mid.cpp more.cpp)\n",
            "src/mid/more.h": "#pragma once\nint more();\n",
            "src/mid/more.cpp": '#include "mid/more.h"\n#include "mid/mid.h"\nint more() { return mid_value(); }\n',
            "src/mid/mid.cpp": '#include "mid/mid.h"\n#include "mid/more.h"\nint mid_value() { return 2; }\n',
        },
        "source files of dz_mid include each other: src/mid/mid, src/mid/more",
    ),
    "the top included from below": (
        {"src/low/low.cpp": '#include "low/low.h"\n#include "shell/commands.h"\nint low_value() { return 1; }\n'},
        "src/low/low.cpp includes a header of src/shell/, the top",
    ),
    "a row that may use a library with no row": (
        {"ARCHITECTURE.md": TABLE.replace("| `dz_low` | `src/low/` | none |", "| `dz_low` | `src/low/` | `dz_base` |")},
        "ARCHITECTURE.md:7: dz_low may use dz_base, which has no row",
    ),
    "no table": (
        {"ARCHITECTURE.md": "# Architecture\n"},
        "ARCHITECTURE.md: no section 'What each library may use'",
    ),
}


@pytest.mark.parametrize("changes, fault", SOURCE_CASES.values(), ids=SOURCE_CASES.keys())
def test_a_broken_rule_is_named(tmp_path, changes, fault):
    make_tree(tmp_path, changes)
    status, lines = run_checker(tmp_path)
    assert status == 1
    assert fault in lines


# What no include shows: a declaration written out by hand. The built archives
# tell who needs whom.
BUILT_CASES = {
    "a call one layer up": (
        {"src/low/low.cpp": '#include "low/low.h"\n\nint mid_value();\nint low_value() { return mid_value(); }\n'},
        f"dz_low needs _Z9mid_valuev of dz_mid, but {LOW_RULE}",
    ),
    "two object files of one library that call each other": (
        {
            "src/mid/CMakeLists.txt": "add_library(dz_mid STATIC mid.cpp more.cpp)\ntarget_link_libraries(dz_mid PUBLIC dz_low)\n",
            "src/mid/more.cpp": "int mid_value();\nint more() { return mid_value(); }\n",
            "src/mid/mid.cpp": '#include "mid/mid.h"\nint more();\nint mid_value() { return more() > 0 ? 1 : more(); }\n',
        },
        "the object files of dz_mid need one another in a circle: mid.cpp.o, more.cpp.o",
    ),
}


def build_archives(source, build, compiler):
    """Each library of the small tree as CMake would lay it out: build/src/X/libdz_X.a."""
    for lib in ("low", "mid", "high"):
        folder = os.path.join(source, "src", lib)
        out = os.path.join(build, "src", lib)
        objects = os.path.join(out, f"CMakeFiles/dz_{lib}.dir")
        os.makedirs(objects)
        built = []
        for f in sorted(os.listdir(folder)):
            if f.endswith(".cpp") and f != "main.cpp":
                obj = os.path.join(objects, f + ".o")
                subprocess.run([compiler, "-c", "-I", os.path.join(source, "src"), os.path.join(folder, f), "-o", obj],
                               check=True)
                built.append(obj)
        subprocess.run(["ar", "rcs", os.path.join(out, f"libdz_{lib}.a")] + built, check=True)


@pytest.mark.parametrize("changes, fault", BUILT_CASES.values(), ids=BUILT_CASES.keys())
def test_a_broken_rule_is_found_in_what_was_built(tmp_path, changes, fault):
    compiler = shutil.which("c++") or shutil.which("g++")
    if compiler is None or shutil.which("ar") is None or shutil.which("nm") is None:
        pytest.skip("no compiler and binary tools to build the small tree with")
    source, build = tmp_path / "source", tmp_path / "build"
    make_tree(source, changes)
    build_archives(source, build, compiler)
    status, lines = run_checker(source, build)
    assert status == 1
    assert fault in lines
    # Only the archives tell: the sources alone pass.
    assert run_checker(source) == (0, [])


def test_the_small_tree_as_built_passes(tmp_path):
    compiler = shutil.which("c++") or shutil.which("g++")
    if compiler is None or shutil.which("ar") is None or shutil.which("nm") is None:
        pytest.skip("no compiler and binary tools to build the small tree with")
    source, build = tmp_path / "source", tmp_path / "build"
    make_tree(source, {})
    build_archives(source, build, compiler)
    assert run_checker(source, build) == (0, [])
