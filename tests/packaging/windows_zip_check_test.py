#!/usr/bin/python3
"""scripts/check-windows-zip.py on small zips: one as the release should be
passes, and a text without CR LF line ends anywhere in it is named.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import subprocess
import sys
import tempfile
import zipfile

import pytest
from dztest.cases import case

SOURCE = None


@pytest.fixture(autouse=True)
def programs(source_dir):
    global SOURCE
    SOURCE = source_dir


VERSION = '9.8a'
TOP = 'diriduzede-%s-win64/' % VERSION


def exe():
    """Enough of a Windows program for the check: the MZ mark and the
    version resource's strings."""
    def entry(key, value):
        return key.encode('utf-16-le') + b'\0\0' + value.encode('utf-16-le') + b'\0\0'
    return (b'MZ' + b'\0' * 62 + entry('FileVersion', VERSION) + entry('ProductVersion', VERSION)
            + entry('FileDescription', 'utility'))


def texts(line_end):
    readme = ('Open a Command Prompt, the Device Manager, COM20, examples\\station.cfg, ' + VERSION).encode()
    return {
        'README.txt': readme + line_end + b'second line' + line_end,
        'LICENSE.txt': b'MIT' + line_end,
        'examples/station.cfg': b'call N0CALL' + line_end + b'ssid 1' + line_end,
        'examples/filters.rules': b'drop implicit' + line_end,
        'examples/firmware.hex': b':00000001FF' + line_end,
    }


class TestCheckWindowsZip:
    def check(self, members):
        with tempfile.TemporaryDirectory(prefix='dz-zipcheck-') as work:
            path = os.path.join(work, 'a.zip')
            with zipfile.ZipFile(path, 'w') as z:
                z.writestr(TOP + 'diriduzede.exe', exe())
                for name, data in members.items():
                    z.writestr(TOP + name, data)
            r = subprocess.run([sys.executable, os.path.join(SOURCE, 'scripts', 'check-windows-zip.py'),
                                path, VERSION], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            return r.returncode, r.stderr.decode()

    def test_every_text_needs_cr_lf(self):
        status, err = self.check(texts(b'\r\n'))
        assert (status, err) == (0, '')
        for name in texts(b'\r\n'):
            for spoilt in (texts(b'\n')[name], texts(b'\r\n')[name][:-2], texts(b'\r\n')[name] + b'x\n'):
                with case(name=name, text=spoilt):
                    members = dict(texts(b'\r\n'), **{name: spoilt})
                    status, err = self.check(members)
                    assert status != 0
                    assert err.count('a line not ended by CR LF') == 1, err
                    assert (TOP + name + ': a line not ended by CR LF') in err
