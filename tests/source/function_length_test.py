"""No function of the project's src/ or sim/ over the limit
(check_function_length.py)."""
import os
import subprocess
import sys

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_function_length.py")


def test_no_function_is_too_long(source_dir):
    r = subprocess.run([sys.executable, CHECKER, "--source", source_dir], capture_output=True, text=True,
                       timeout=60)
    assert (r.returncode, r.stdout, r.stderr) == (0, "", "")
