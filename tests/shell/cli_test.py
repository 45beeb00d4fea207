#!/usr/bin/python3
"""The utility's command line: --help, --version, refused arguments, and the
version it reports against the one the build was configured with.

Run by pytest, with the programs from the shared fixtures.
"""
import subprocess

import pytest
from dztest.cases import case

EXE = None
VERSION = None


@pytest.fixture(autouse=True)
def programs(exe, dz_version):
    global EXE, VERSION
    EXE, VERSION = exe, dz_version.encode()


USAGE = [b'Usage: diriduzede [OPTION]...', b"Try 'diriduzede --help' for more information."]


def run(*args, stdin=b''):
    return subprocess.run([EXE] + list(args), input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30)


class TestCommandLine:
    def test_banner_carries_the_configured_version(self):
        r = run(stdin=b'x\n')
        assert r.returncode == 0
        first = r.stdout.split(b'\n')[0]
        assert first.startswith(b'Diriduzede PC Host Dozozu Utility Version %s ' % VERSION), first

    def test_version_names_program_version_and_licence(self):
        for args in (['--version'], ['--vers'], ['-V'], ['--version', 'extra'], ['extra', '--version']):
            with case(args=args):
                r = run(*args)
                assert (r.returncode, r.stderr) == (0, b'')
                lines = r.stdout.split(b'\n')
                assert lines[0] == (b'diriduzede ' + VERSION)
                assert b'License MIT' in r.stdout
                assert b'Command Summary' not in r.stdout  # no start-up

    def test_help_lists_the_options_on_standard_output(self):
        for args in (['--help'], ['--he'], ['-h'], ['--help', '--bogus'], ['--help', 'x']):
            with case(args=args):
                r = run(*args)
                assert (r.returncode, r.stderr) == (0, b'')
                lines = r.stdout.split(b'\n')
                assert lines[0] == USAGE[0]
                for option in (b'-h, --help', b'-V, --version', b'-c, --command=LINE', b'--bail', b'-y, --yes'):
                    assert any(line.lstrip().startswith(option) for line in lines), option
                assert b'Command Summary' not in r.stdout  # no start-up

    def test_other_arguments_are_refused_with_a_usage_line(self):
        cases = [
            (['--bogus'], b"diriduzede: unrecognized option '--bogus'"),
            (['com1'], b"diriduzede: unexpected argument 'com1'"),
            (['-x'], b"diriduzede: invalid option -- 'x'"),
            (['-c'], b"diriduzede: option requires an argument -- 'c'"),
            (['--command'], b"diriduzede: option '--command' requires an argument"),
            (['--bail=1'], b"diriduzede: option '--bail' doesn't allow an argument"),
            (['-c', 'help\nx'], b"diriduzede: a command holds a line end"),
            (['-c', 'c' * 256], b"diriduzede: a command is longer than 255 characters"),
            # What the operator typed is quoted with its control characters escaped.
            (['\x1b[2J'], b"diriduzede: unexpected argument '\\e[2J'"),
            (['--\x07bell\x01'], b"diriduzede: unrecognized option '--\\abell\\x01'"),
            (['-'], b"diriduzede: unexpected argument '-'"),
            (['--help=yes'], b"diriduzede: option '--help' doesn't allow an argument"),
            (['--version=2'], b"diriduzede: option '--version' doesn't allow an argument"),
            (['--', '--help'], b"diriduzede: unexpected argument '--help'"),
            (['--bogus', '--help'], b"diriduzede: unrecognized option '--bogus'"),
            # 32 files are checked at most, whatever their kinds.
            (['--check-config=a', '--check-rules=b'] * 16 + ['--check-firmware=c'],
             b'diriduzede: at most 32 files can be checked at once'),
            # 64 commands at most.
            (['-c', 'help'] * 65, b'diriduzede: at most 64 commands can be given'),
        ]
        for args, message in cases:
            with case(args=args):
                r = run(*args, stdin=b'x\n')
                assert r.returncode == 2
                assert r.stdout == b'', 'nothing on standard output, no prompt'
                assert r.stderr.split(b'\n') == ([message] + USAGE + [b''])
