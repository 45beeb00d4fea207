"""The land data in the tree is what scripts/make-land-data.py makes of the
pinned npm package: nobody edited it by hand, and the generator still works.

The package goes into the build tree (npm/), the source tree's is checked.
"""
import os
import subprocess
import sys


def test_generator_gives_the_committed_file(tmp_path, source_dir, build_dir):
    source = source_dir
    package = subprocess.run([os.path.join(source, "scripts", "fetch-world-atlas.sh"), os.path.join(build_dir, "npm")],
                             capture_output=True, text=True, check=True, timeout=240).stdout.strip()
    out = tmp_path / "land_data.cpp"
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-land-data.py"), package, str(out)],
                   check=True, timeout=120)
    with open(os.path.join(source, "src", "map", "land_data.cpp"), "rb") as f:
        committed = f.read()
    assert out.read_bytes() == committed
    assert b"world-atlas 2.0.2 (licence ISC)" in committed and b"public domain" in committed
