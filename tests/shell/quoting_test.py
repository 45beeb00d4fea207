#!/usr/bin/python3
"""Text the operator typed or a file holds, as the messages quote it: with its
control characters escaped in every option mode, as it is at the piped prompt
without options. And -c lines of up to 255 characters.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import shutil
import subprocess
import tempfile

import pytest
from dztest.cases import case

EXE = None


@pytest.fixture(autouse=True)
def programs(exe):
    global EXE
    EXE = exe


FILES = {
    'esc.cfg': b'call n0call\n\x1b[31mhost 9600\n',
    'call.cfg': b'call \x1b[2J\n',
    'esc.rules': b'p\x1bss destin AB\n',
    'path.cfg': b'digipath wide1-1,\x07\x07\x07\x07\x07\x07\x07\x07\x07\n',
}


class TestQuoting:
    def setup_method(self):
        self.work = tempfile.mkdtemp(prefix='dz-quoting-')
        for name, data in FILES.items():
            with open(os.path.join(self.work, name), 'wb') as f:
                f.write(data)

    def teardown_method(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def run_utility(self, args, stdin=b''):
        r = subprocess.run([EXE.encode()] + args, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, cwd=self.work, timeout=30)
        # Bells or none depends on the mode; what matters here is the quoted text.
        return r.returncode, r.stdout.replace(b'\a', b''), r.stderr

    def test_option_modes_escape_what_they_quote(self):
        cases = [
            ([b'-c', b'\x1b[2Jhelp'], b'', b'Error: unknown command: \\e[2Jhelp\n', 4),
            ([b'-c', b'h\xc3\xa9lp\xff'], b'', b'Error: unknown command: h\xc3\xa9lp\\xff\n', 4),
            ([b'--bail'], b'\x1b]0;title\x07\n', b'Error: unknown command: \\e]0;title\\a\n', 4),
            ([b'--yes'], b'connect com\x1b[1m\n', b'Error: invalid COM port number (1..20): com\\e[1m\n', 1),
            ([b'-c', b'configure no\x01such.cfg'], b'', b'Error: cannot open no\\x01such.cfg\n', 4),
            ([b'--check-config', b'esc.cfg'], b'',
             b'Error: line 2: command \\e[31mhost invalid: \\e[31mhost 9600\n', 2),
            ([b'--check-config', b'path.cfg'], b'',
             b'Error: line 1: Digi Path component 2: \\a\\a\\a\\a\\a\\a\\a\\a\\a exceeds length 8: '
             b'digipath wide1-1,\\a\\a\\a\\a\\a\\a\\a\\a\\a\n', 2),
            ([b'--check-rules', b'esc.rules'], b'', b'Error: esc.rules[1]: action p\\ess invalid:\np\\ess destin AB\n', 2),
            ([b'--check-firmware', b'no\x1bfile.hex'], b'', b'Error: cannot open no\\efile.hex\n', 2),
            ([b'-c', b'configure call.cfg', b'-c', b'dconfigure'], b'', b'Station Call\t \\e[2J\tSSID 0x00\n', 0),
        ]
        for args, stdin, line, status in cases:
            with case(args=args):
                code, out, err = self.run_utility(args, stdin)
                assert line in out
                assert code == status, out[-300:]
                assert b'\x1b' not in (out + err)

    def test_the_piped_prompt_quotes_as_it_is(self):
        code, out, _ = self.run_utility([], b'\x1b[2Jhelp\nconfigure esc.cfg\nconfigure no\x01such.cfg\n')
        assert code == 1
        assert b'Error: unknown command: \x1b[2Jhelp\n' in out
        assert b'Error: line 2: command \x1b[31mhost invalid: \x1b[31mhost 9600\n' in out
        assert b'Error: cannot open no\x01such.cfg\n' in out

    def test_command_lines_up_to_255_characters(self):
        for length, status, what in ((255, 4, b'Error: unknown command: ' + b'w' * 255 + b'\n'),
                                     (256, 2, b'')):
            with case(length=length):
                code, out, err = self.run_utility([b'-c', b'w' * length])
                assert code == status, err
                assert out == what
