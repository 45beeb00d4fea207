#!/usr/bin/env python3
"""No function of src/ or sim/ longer than 80 lines: a longer one is written
as the list of its steps, each a named static function. Tables do not count.

A function is what the house style writes: its signature, then "{" alone at
the start of a line, and its end "}" at the start of a line; it is counted
from the signature's first line to that "}".

Usage: check_function_length.py --source DIR
"""

import argparse
import os
import re
import sys

LIMIT = 80

NOT_FUNCTIONS = re.compile(r"^\s*(struct|enum|union|class|namespace)\b")


def signature_start(lines, brace):
    """The first line of the signature above the "{" at index brace."""
    start = brace
    while start > 0:
        above = lines[start - 1].strip()
        if not above or above.endswith((";", "}", "*/", "{")) or above.startswith(("//", "#")):
            break
        start -= 1
    return start


def long_functions(text, limit=LIMIT):
    """(first line, name, lines) of each function longer than limit."""
    lines = text.split("\n")
    found = []
    i = 0
    while i < len(lines):
        if lines[i] != "{":
            i += 1
            continue
        start = signature_start(lines, i)
        signature = " ".join(lines[start:i]).strip()
        end = i + 1
        while end < len(lines) and not lines[end].startswith("}"):
            end += 1
        if "(" in signature and not signature.endswith("=") and not NOT_FUNCTIONS.match(signature):
            length = end - start + 1
            if length > limit:
                name = re.findall(r"([A-Za-z_][A-Za-z0-9_:]*)\s*\(", signature)
                found.append((start + 1, name[0] if name else "?", length))
        i = end + 1
    return found


def check(source, limit=LIMIT):
    faults = []
    for top in ("src", "sim"):
        for root, dirs, files in os.walk(os.path.join(source, top)):
            dirs.sort()
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, f)
                rel = os.path.relpath(path, source).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as text:
                    for line, name, length in long_functions(text.read(), limit):
                        faults.append(f"{rel}:{line}: {name} is {length} lines long, more than {limit}: "
                                      "write it as the list of its steps")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    faults = check(args.source)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
