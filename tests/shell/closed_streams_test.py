"""The utility started with standard input, output or error closed, under the
simulator: no file and no port takes those numbers, so the console text never
reaches the device and the session runs as with the streams open."""
import os
import subprocess

import pytest

SESSION = b'configure station.cfg\nrules filters.rules\nconnect 1\ndownload\nx\n'
TRACE = b'--trace=line.txt'

# (what, the shell's redirections, options, standard input, exit status,
# images saved by the device)
CASES = [
    ('standard output closed', '>&-', [], SESSION, 0, True),
    ('standard output and error closed', '>&- 2>&-', [], SESSION, 0, True),
    ('standard output closed, with a trace', '>&-', [TRACE], SESSION, 0, True),
    ('standard input closed', '0<&- >out.txt', [], None, 1, False),
]


@pytest.mark.parametrize('what, redirect, opts, stdin, status, saved', CASES, ids=[c[0] for c in CASES])
def test_closed_stream(exe, sim, work, copy_examples, what, redirect, opts, stdin, status, saved):
    copy_examples(work, 'station.cfg', 'filters.rules')
    script = 'exec "$0" "$@" ' + redirect
    cmd = [sim, '--fast', '--com', '1', '--save-dir', 'saved', '--log', 'sim.log', '--',
           '/bin/sh', '-c', script, exe] + [o.decode() for o in opts]
    proc = subprocess.run(cmd, input=stdin, stdin=None if stdin is not None else subprocess.DEVNULL,
                          cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    errors = []
    if proc.returncode != status:
        errors.append('exit status %d, expected %d' % (proc.returncode, status))
    there = all(os.path.exists(os.path.join(work, 'saved', n)) for n in ('conf.bin', 'rules.bin'))
    if there != saved:
        errors.append('images %s' % ('saved' if there else 'not saved'))
    with open(os.path.join(work, 'sim.log'), encoding='latin-1') as f:
        log = f.read()
    # The device never sees the console's text.
    for text in ('TURN ON', 'Command>', 'Diriduzede PC Host'):
        if text in log:
            errors.append('the device received %r' % text)
    if opts:
        with open(os.path.join(work, 'line.txt'), 'rb') as f:
            trace = f.read()
        if b'Command>' in trace or b'COM1 write' not in trace:
            errors.append('the trace holds console text or no port write')
    if redirect.startswith('0<&-'):
        with open(os.path.join(work, 'out.txt'), 'rb') as f:
            out = f.read()
        if not out.endswith(b'Command> \n'):
            errors.append('no prompt met the end of input: %r' % out[-200:])
    assert not errors, '%s: %s\n--- simulator log:\n%s' % (what, '; '.join(errors), log[-1500:])
