#!/usr/bin/python3
"""The Windows build draws the same maps as the Linux build, byte for byte:
its numbers are formatted by the map itself, not by the C library.

Run by scripts/test-windows.sh: pytest tests/map/windows_same_map_test.py
--exe "wine diriduzede.exe" --build-dir BUILD (the Linux build's tree).
"""
import os
import subprocess

import pytest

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


@pytest.mark.parametrize("rules, config, name", CASES, ids=["%s-%s" % (c[0], c[2]) for c in CASES])
def test_the_windows_build_draws_the_same_map(exe_argv, build_dir, work, rules, config, name):
    if len(exe_argv) == 1:
        pytest.skip("needs the Windows build as --exe (scripts/test-windows.sh)")
    ours = draw([os.path.join(build_dir, "diriduzede")], rules, config, os.path.join(work, "linux-" + name))
    theirs = draw(exe_argv, rules, config, os.path.join(work, "windows-" + name))
    assert ours == theirs and ours[1], ("%s -> %s: the Windows build differs (status %d, %d bytes; Linux %d, %d bytes)"
                                        % (rules, name, theirs[0], len(theirs[1]), ours[0], len(ours[1])))
