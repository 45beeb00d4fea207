"""The land data in the tree is what scripts/make-land-data.py makes of the
pinned npm package: nobody edited it by hand, and the generator still works.

DZ_SOURCE names the source tree, DZ_NPM_CACHE where the package goes.
"""
import os
import subprocess
import sys


def test_generator_gives_the_committed_file(tmp_path):
    source = os.environ["DZ_SOURCE"]
    package = subprocess.run([os.path.join(source, "scripts", "fetch-world-atlas.sh"), os.environ["DZ_NPM_CACHE"]],
                             capture_output=True, text=True, check=True, timeout=240).stdout.strip()
    out = tmp_path / "land_data.cpp"
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-land-data.py"), package, str(out)],
                   check=True, timeout=120)
    with open(os.path.join(source, "src", "map", "land_data.cpp"), "rb") as f:
        committed = f.read()
    assert out.read_bytes() == committed
    assert b"world-atlas 2.0.2 (licence ISC)" in committed and b"public domain" in committed
