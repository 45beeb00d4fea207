#!/usr/bin/python3
"""The Windows build draws the same maps as the Linux build, byte for byte:
its numbers are formatted by the map itself, not by the C library.

Usage: windows_same_map.py --exe "wine diriduzede.exe" --linux DIRIDUZEDE
Run by scripts/test-windows.sh.
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
CASES = [
    ("channel.rules", "channel.cfg", "map.svg"),
    ("shapes.rules", "station.cfg", "map.svg"),
    ("shapes.rules", "station.cfg", "map.geojson"),
    ("fifth.rules", None, "map.svg"),
]


def draw(command, rules, config, out):
    args = ["--check-rules", rules]
    if config:
        args += ["--check-config", config]
    r = subprocess.run(command + args + ["--map", out], cwd=FIXTURES, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=120)
    with open(out, "rb") as f:
        return r.returncode, f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--linux", required=True)
    opts = parser.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="dz-map-") as work:
        for rules, config, name in CASES:
            ours = draw([opts.linux], rules, config, os.path.join(work, "linux-" + name))
            theirs = draw(shlex.split(opts.exe), rules, config, os.path.join(work, "windows-" + name))
            if ours != theirs or not ours[1]:
                failed += 1
                print("%s -> %s: the Windows build differs (status %d, %d bytes; Linux %d, %d bytes)"
                      % (rules, name, theirs[0], len(theirs[1]), ours[0], len(ours[1])), file=sys.stderr)
    if failed == 0:
        print("ok: %d maps the same" % len(CASES))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
