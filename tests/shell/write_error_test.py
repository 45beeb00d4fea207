"""Standard output on a full device: the run ends with one line on standard
error naming the write error, and a status that is not 0 (2 for the
options, 1 for the prompt); a status that already said failure stays."""
import subprocess

import pytest

MESSAGE = b'diriduzede: write error: No space left on device\n'

# (arguments, standard input, exit status)
CASES = [
    (['--check-config', 'station.cfg'], b'', 2),
    (['--check-rules', 'filters.rules'], b'', 2),
    (['--check-firmware', 'firmware.hex'], b'', 2),
    (['--check-config', 'filters.rules'], b'', 2),  # fails its check as well
    (['--help'], b'', 2),
    (['--version'], b'', 2),
    (['--list-ports'], b'', 2),
    ([], b'help\nx\n', 1),
    ([], b'', 1),  # the end of input, which ends with 1 anyway
]


@pytest.mark.parametrize('args, stdin, status', CASES,
                         ids=[' '.join(c[0]) or 'prompt %r' % c[1] for c in CASES])
def test_write_error(exe, examples, args, stdin, status):
    with open('/dev/full', 'wb') as full:
        proc = subprocess.run([exe] + args, input=stdin, stdout=full, stderr=subprocess.PIPE,
                              cwd=examples, timeout=60)
    # What the run says on standard error besides comes before the line.
    assert proc.returncode == status and proc.stderr.endswith(MESSAGE) and proc.stderr.count(b'write error') == 1, \
        ('%s with input %r: exit status %d (expected %d), standard error %r'
         % (' '.join(args) or 'the prompt', stdin, proc.returncode, status, proc.stderr))
    # The same run to a pipe says nothing of the kind.
    proc = subprocess.run([exe] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          cwd=examples, timeout=60)
    assert b'write error' not in proc.stderr, '%s: a write error to a pipe' % (' '.join(args) or 'the prompt')
