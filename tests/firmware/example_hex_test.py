#!/usr/bin/python3
"""scripts/make-firmware-hex.py: it writes the example firmware byte for
byte, and its options never become the name of a file.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import subprocess
import sys
import tempfile

import pytest
from dztest.cases import case

SOURCE = None


@pytest.fixture(autouse=True)
def programs(source_dir):
    global SOURCE
    SOURCE = source_dir


class TestMakeFirmwareHex:
    def run_script(self, *args):
        with tempfile.TemporaryDirectory(prefix='dz-make-hex-') as work:
            r = subprocess.run([sys.executable, os.path.join(SOURCE, 'scripts', 'make-firmware-hex.py')] +
                               [a.replace('WORK', work) for a in args],
                               cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            written = {}
            for name in os.listdir(work):
                with open(os.path.join(work, name), 'rb') as f:
                    written[name] = f.read()
            return r.returncode, r.stdout.decode(), r.stderr.decode(), written

    def test_writes_the_example(self):
        with open(os.path.join(SOURCE, 'examples', 'firmware.hex'), 'rb') as f:
            example = f.read()
        status, _, err, written = self.run_script('WORK/out.hex')
        assert (status, err) == (0, '')
        assert written == {'out.hex': example}

    def test_options_write_no_file(self):
        cases = [
            # args, status, where the text goes, a piece of it
            (['--help'], 0, 'out', 'usage: make-firmware-hex.py [-h] [OUTPUT]'),
            (['-h'], 0, 'out', 'examples/firmware.hex'),
            (['--output=x.hex'], 2, 'err', 'unrecognized arguments'),
            (['a.hex', 'b.hex'], 2, 'err', 'unrecognized arguments'),
            (['WORK/no/such/folder.hex'], 1, 'err', 'cannot write'),
        ]
        for args, status, stream, text in cases:
            with case(args=args):
                got, out, err, written = self.run_script(*args)
                assert got == status
                assert text in (out if stream == 'out' else err)
                assert written == {}
