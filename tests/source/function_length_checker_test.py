"""The function length check itself, on small trees: a function one line
over the limit is named with its file and line, one at the limit passes, and
tables and records of any length are no functions."""

import os
import subprocess
import sys

import pytest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_function_length.py")


def function(name, lines, signature=None):
    """A function of exactly lines lines, signature and braces included."""
    head = signature or f"int {name}(int a)"
    return [head, "{"] + ["    a++;"] * (lines - 4) + ["    return a;", "}"]


def table(lines):
    return ["const int table[] = {"] + ["    1,"] * (lines - 2) + ["};"]


def record(lines):
    return ["struct record", "{"] + ["    int field;"] * (lines - 3) + ["};"]


CASES = {
    "one line over the limit": (
        ["// top", ""] + function("too_long", 81),
        ["src/a/a.cpp:3: too_long is 81 lines long, more than 80: write it as the list of its steps"],
    ),
    "a signature over two lines counts": (
        [""] + function("split", 81, "static int\nsplit(int a)"),
        ["src/a/a.cpp:2: split is 82 lines long, more than 80: write it as the list of its steps"],
    ),
    "at the limit": (function("fits", 80), []),
    "a long table": (table(200), []),
    "a long record": (record(200), []),
    "two functions, the second too long": (
        function("short_one", 10) + [""] + function("long_one", 90),
        ["src/a/a.cpp:12: long_one is 90 lines long, more than 80: write it as the list of its steps"],
    ),
}


@pytest.mark.parametrize("lines, faults", CASES.values(), ids=CASES.keys())
def test_long_functions_are_named(tmp_path, lines, faults):
    folder = tmp_path / "src" / "a"
    folder.mkdir(parents=True)
    (folder / "a.cpp").write_text("\n".join("\n".join(lines).split("\n")) + "\n")
    r = subprocess.run([sys.executable, CHECKER, "--source", str(tmp_path)], capture_output=True, text=True,
                       timeout=60)
    assert r.stdout.splitlines() == faults
    assert r.returncode == (1 if faults else 0)
