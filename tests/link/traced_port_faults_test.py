"""--trace when the port fails: a port that does not open (its DIRIDUZEDE_COMn
too long for a path), a line that hangs up, a write that cannot finish. The
trace ends with the failure's own event, the console says what it always
says, and the exit status is the session's. Also the port listing of a
DIRIDUZEDE_COMn value longer than the listing holds."""
import os
import re
import subprocess

import pytest

TOO_LONG = '/tmp/' + 'd' * 5000  # longer than any path the system opens

# (what, simulator options (None: no simulator), environment, standard input,
# exit status, a console text, the trace's last line as a regular expression,
# or its last lines as a tuple of them)
CASES = [
    ('a port that does not open', None, {'DIRIDUZEDE_COM1': TOO_LONG}, b'connect 1\nx\n', 0,
     b'\a\aError: cannot open COM port COM1: File name too long\n',
     r' COM1 cannot open: File name too long'),
    ('a hang-up after the attention byte', ['--hangup', '1'], {}, b'connect 1\nx\n', 3,
     b'Connecting at 9600...\n',
     # The port is let go before the fatal pause.
     (r' COM1 fatal, return code 26: Error: could not read on COM port COM1: Input/output error', r' COM1 close')),
    ('a record line that cannot be written', ['--fw-stall', '2'], {}, b'firmware 1 firmware.hex\ny\n\nx\n', 0,
     b'\a\aError: wrote FIRMSYNC attention character, got error on port COM1\n',
     r' COM1 close'),
]
TIME = r'^ *[0-9]+\.[0-9]{3}'


@pytest.mark.parametrize('what, sim_opts, env, stdin, status, text, last', CASES,
                         ids=[c[0] for c in CASES])
def test_traced_port_fault(exe, sim, work, copy_examples, what, sim_opts, env, stdin, status, text, last):
    copy_examples(work, 'firmware.hex')
    run_env = {k: v for k, v in os.environ.items() if not k.startswith('DIRIDUZEDE_COM')}
    run_env.update(env)
    cmd = [exe, '--trace', 'line.txt']
    if sim_opts is not None:
        cmd = [sim, '--fast', '--com', '1'] + sim_opts + ['--'] + cmd
    proc = subprocess.run(cmd, input=stdin, cwd=work, env=run_env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    with open(os.path.join(work, 'line.txt'), 'rb') as f:
        trace = f.read().decode('latin-1').rstrip('\n').split('\n')
    errors = []
    if proc.returncode != status:
        errors.append('exit status %d, expected %d' % (proc.returncode, status))
    if text not in proc.stdout:
        errors.append('no %r on the console' % text)
    ends = (last,) if isinstance(last, str) else last
    tail = trace[-len(ends):]
    if len(tail) < len(ends) or not all(re.match(TIME + e + '$', t) for e, t in zip(ends, tail)):
        errors.append('the trace ends with %r' % tail)
    # A write that did not finish is an event of its own before the close.
    if what.startswith('a record line') and not any(
            re.match(TIME + r' COM1 write failed after 0 of 76: ', line) for line in trace):
        errors.append('no failed write in the trace')
    assert not errors, '%s: %s\n--- output end:\n%r' % (what, '; '.join(errors), proc.stdout[-600:])


def test_listing_of_a_long_value(exe):
    # The listing holds 255 characters of a path: a longer value is shown cut,
    # as a port that failed.
    value = '/tmp/' + 'd' * 295
    env = {k: v for k, v in os.environ.items() if not k.startswith('DIRIDUZEDE_COM')}
    env['DIRIDUZEDE_COM5'] = value
    proc = subprocess.run([exe, '--list-ports'], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    want = 'COM5   error       %s (set by DIRIDUZEDE_COM5): File name too long' % value[:255]
    got = proc.stdout.decode().split('\n')[4]
    assert (proc.returncode, proc.stderr, got) == (0, b'', want), \
        'listing of a long value: status %d, %r, line %r' % (proc.returncode, proc.stderr, got)
