#!/usr/bin/python3
"""The bash completion of both programs, run by bash itself: the functions it
registers, and what they offer for the words on a command line.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import shlex
import shutil
import subprocess
import tempfile

import pytest
from dztest.cases import case

FILE = EXE = SIM = None


@pytest.fixture(autouse=True)
def programs(source_dir, exe, sim):
    global FILE, EXE, SIM
    FILE, EXE, SIM = os.path.join(source_dir, 'packaging', 'completion.bash'), exe, sim


# What the completion itself runs from PATH.
TOOLS = ('sed', 'tr', 'sort')


def command_path(bin_dir, commands):
    """A PATH of one folder that holds the commands given (name: program) and
    the tools the completion needs, and nothing else: what the machine has
    installed, or installs while the test runs (a package check elsewhere
    puts diriduzede-sim in /usr/bin for a while), is no command here."""
    for name, target in list(commands.items()) + [(t, shutil.which(t)) for t in TOOLS]:
        os.symlink(target, os.path.join(bin_dir, name))
    return bin_dir


def complete(words, folder, path=None):
    """COMPREPLY for a command line given as its words, the last one under
    completion, in folder; path, if given, is the whole PATH."""
    env = dict(os.environ)
    if path:
        env['PATH'] = path
    function = '_diriduzede_sim' if os.path.basename(words[0]) == 'diriduzede-sim' else '_diriduzede'
    script = ('source %s\nCOMP_WORDS=(%s)\nCOMP_CWORD=%d\n%s\nprintf "%%s\\n" "${COMPREPLY[@]}"\n'
              % (shlex.quote(FILE), ' '.join(shlex.quote(w) for w in words), len(words) - 1, function))
    r = subprocess.run([shutil.which('bash'), '--norc', '--noprofile', '-c', script], cwd=folder, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    if r.returncode != 0 or r.stderr:
        raise AssertionError('bash: %d %r' % (r.returncode, r.stderr))
    out = r.stdout.decode()
    return [] if out == '\n' else out.rstrip('\n').split('\n')


class TestBashCompletion:
    def setup_method(self):
        self.dir = tempfile.TemporaryDirectory(prefix='dz-bash-')
        self.folder = self.dir.name
        self.bin_dir = None
        for name in ('station.cfg', 'filters.rules', 'b.hex', 'a.txt', 'Z.HEX', 'c.ihx', '.hidden'):
            open(os.path.join(self.folder, name), 'w').close()
        os.mkdir(os.path.join(self.folder, 'logs'))
        for name in ('old.SVG', 'old.geojson', 'notes.txt'):
            open(os.path.join(self.folder, 'logs', name), 'w').close()

    def teardown_method(self):
        self.dir.cleanup()
        if self.bin_dir:
            self.bin_dir.cleanup()

    def test_both_programs_are_registered(self):
        r = subprocess.run(['bash', '--norc', '--noprofile', '-c',
                            'source %s && complete -p diriduzede diriduzede-sim' % shlex.quote(FILE)],
                           stdout=subprocess.PIPE, timeout=30)
        assert r.stdout.decode().split('\n')[:2] == ['complete -F _diriduzede diriduzede', 'complete -F _diriduzede_sim diriduzede-sim']

    def test_utility(self):
        cases = [
            # Options, as --help lists them; those with a value end in "=".
            (['--check-'], ['--check-config=', '--check-rules=', '--check-firmware=']),
            (['--l'], ['--list-ports']),
            (['--ver'], ['--version']),
            (['--nothing'], []),
            # Files after the checks and --trace, in both forms: those of the
            # check's kind (in any case) and the folders, each part in byte
            # order; every file where none of the kind begins as typed.
            (['--check-config', ''], ['station.cfg', 'logs']),
            (['--check-config', 'a'], ['a.txt']),
            (['--check-rules', '=', 'f'], ['filters.rules']),
            (['--check-rules', ''], ['filters.rules', 'logs']),
            (['--check-firmware', ''], ['Z.HEX', 'b.hex', 'c.ihx', 'logs']),
            (['--check-firmware', '=', ''], ['Z.HEX', 'b.hex', 'c.ihx', 'logs']),
            (['--check-firmware', 's'], ['station.cfg']),
            (['--trace', '='], ['Z.HEX', 'a.txt', 'b.hex', 'c.ihx', 'filters.rules', 'logs', 'station.cfg']),
            (['--trace', '.'], ['.hidden']),
            # --map: folders and maps, and the word made a map's name.
            (['--map', ''], ['logs']),
            (['--map', 'logs/'], ['logs/old.SVG', 'logs/old.geojson']),
            (['--map', '=', 'logs/ol'], ['logs/old.SVG', 'logs/old.geojson', 'logs/ol.svg', 'logs/ol.geojson']),
            (['--map', 'rules'], ['rules.svg', 'rules.geojson']),
            # Command words after -c.
            (['-c', 'con'], ['configure', 'connect']),
            (['--command', 'd'], ['dconfigure', 'drules', 'disconnect', 'download']),
            (['--command', '=', 'fi'], ['firmware']),
            # A word that is no option takes nothing.
            (['station'], []),
        ]
        for words, expected in cases:
            with case(words=words):
                assert complete([EXE] + words, self.folder) == expected

    def test_simulator(self):
        cases = [
            (['--sa'], ['--save-dir', '--save-firmware']),
            (['--com', '1', '--fa'], ['--fast']),
            (['--no-'], ['--no-prompt', '--no-reply', '--no-loader']),
            (['--log', 'a'], ['a.txt']),
            (['--save-firmware', ''], ['Z.HEX', 'a.txt', 'b.hex', 'c.ihx', 'filters.rules', 'logs', 'station.cfg']),
            (['--save-dir', ''], ['logs']),
            (['--com', ''], []),
            (['--nak', '1', '--nak-times', ''], []),
            # After "--", the command it runs.
            (['--com', '1', '--', 'diriduzede-s'], ['diriduzede-sim']),
        ]
        self.bin_dir = bin_dir = tempfile.TemporaryDirectory(prefix='dz-bash-bin-')
        path = command_path(bin_dir.name, {'diriduzede-sim': SIM})
        every = complete([SIM, '--'], self.folder)
        assert '--' in every  # the end of the options, before the command
        assert '--fw-status' in every
        for words, expected in cases:
            with case(words=words):
                assert complete([SIM] + words, self.folder, path) == expected
