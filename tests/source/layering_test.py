"""The project's own tree keeps its layers (check_layering.py): the sources
against ARCHITECTURE.md's table, and the libraries of the build as nm reads
them."""
import os
import subprocess
import sys

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layering.py")


def test_the_tree_keeps_its_layers(source_dir, build_dir, nm):
    r = subprocess.run([sys.executable, CHECKER, "--source", source_dir, "--build", build_dir, "--nm", nm],
                       capture_output=True, text=True, timeout=60)
    assert (r.returncode, r.stdout, r.stderr) == (0, "", "")
