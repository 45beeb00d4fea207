#!/usr/bin/python3
"""A device that answers a record line late. The device answers every line
it receives once, in turn, so a status is matched to the oldest sending
that has none yet; a line sent again after a time-out may get two answers,
and the next line goes out only once both are in, or once the second has
had time enough to come. The update reports success only when the device,
by its own record, holds every record line of the file and answered the
last one ACK.

The simulator holds the answer to a chosen record line back (--fw-delay), as
a device stopped for a moment does; the utility's status wait is about
0.1 s and a status may come up to 1 s after it. Each case is judged against
what the simulated device kept and said (dztest.fwtruth), besides the
verdict and the messages it must show.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import shutil
import subprocess

import pytest
from dztest import fwtruth

HEX = (b'; test image for the loader\n'
       b':020000040000FA\n'
       b':0400000001020304F2\n'
       b'\n'
       b':00000001FF\n')
RECORDS = fwtruth.records(HEX)

SUCCEEDED = b'Firmware update succeeded!'
FAILED = b'Error: Firmware update failed!'
UNEXPECTED = b'unexpected status'


def timed_out(line):
    return b'Error: Firmware updating error: timed out on Line %d, resending.' % line


def fatal(line):
    return b'Error: Firmware updating error: fatal on Line %d- aborting!' % line


# (what, simulator options, at the line's pace, the example file instead of
# HEX, success expected, message texts that must come, texts that must not)
CASES = [
    ('the second record answered 0.3 s late', ['--fw-delay', '2=300'], False, False,
     True, [], [timed_out(3)]),
    # Taken one line late, the fourth line's fatal answer would be left unread
    # while success is reported; answered in turn there is no fourth line.
    ('late, and a fatal answer to a fourth line', ['--fw-delay', '2=300', '--fw-status', '4=0x18'], False, False,
     True, [], [timed_out(3)]),
    ('late, then the last line answered fatal', ['--fw-delay', '2=300', '--fw-status', '3=0x18'], False, False,
     False, [fatal(5)], [timed_out(3)]),
    ('late, a checksum complaint', ['--fw-delay', '2=300', '--fw-status', '2=0x12'], False, False,
     True, [b'Error: Firmware updating error: bad record checksum on Line 3, resending.'], [timed_out(3)]),
    # Later than the utility waits: it times out and sends the line again;
    # the late answer is the first sending's, the next one the second's.
    ('the second record answered 1.8 s late', ['--fw-delay', '2=1800'], False, False,
     True, [timed_out(3)], [UNEXPECTED]),
    ('late beyond the wait, on the last line', ['--fw-delay', '3=1800'], False, False,
     True, [timed_out(5)], [UNEXPECTED]),
    ('held back until the line is sent a third time', ['--fw-delay', '2=2500'], False, False,
     True, [timed_out(3)], [UNEXPECTED]),
    # At the line's pace the second sending's answer comes after the next line
    # went out: taken as that line's, every later answer moved one line on.
    ('late, then the last line answered fatal after the wait for it',
     ['--fw-delay', '1=1300,4=1300', '--fw-status', '4=0x18'], True, False,
     False, [timed_out(2), timed_out(5), fatal(5)], []),
    ('late, then the last line unanswered', ['--fw-delay', '1=1300', '--fw-status', '4=none'], True, False,
     True, [timed_out(2), timed_out(5)], [UNEXPECTED]),
    ('late, then a refused line that must be sent again',
     ['--fw-delay', '1=1300,5=1300', '--fw-status', '3=0x12'], True, False,
     True, [b'Error: Firmware updating error: bad record checksum on Line 3, resending.'], [UNEXPECTED]),
    # The second sending of the last line is answered after the utility gave
    # it up (3.5 s after the first one's answer): an ACK only says the line
    # is kept again, anything else leaves the device's state unknown.
    ('a sending given up on, answered fatal after all', ['--fw-delay', '3=1500,4=4000', '--fw-status', '4=0x18'],
     False, False, False, [timed_out(5), b'power cycle and try again'], [UNEXPECTED]),
    ('a sending given up on, answered ACK after all', ['--fw-delay', '3=1500,4=4000'], False, False,
     True, [timed_out(5)], [UNEXPECTED]),
    ('a long file: a late record, and the last line answered fatal late',
     ['--fw-delay', '100=1290,109=1200', '--fw-status', '109=0x18'], True, True,
     False, [timed_out(100), fatal(108)], []),
]


def run(exe, sim, work, opts, pace, name):
    saved, log = os.path.join(work, 'saved.hex'), os.path.join(work, 'sim.log')
    proc = subprocess.run([sim] + ([] if pace else ['--fast']) +
                          ['--com', '1', '--log', log, '--save-firmware', saved] + opts + ['--', exe],
                          input=b'firmware 1 %s\ny\n\nx\n' % name.encode(), cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    kept, answers = fwtruth.device_record(saved, log)
    return proc.stdout, proc.stderr, proc.returncode, kept, answers


@pytest.mark.parametrize('what, opts, pace, long_file, success, present, absent', CASES,
                         ids=[c[0] for c in CASES])
def test_late_status(exe, sim, examples, work, what, opts, pace, long_file, success, present, absent):
    if long_file:
        shutil.copy(os.path.join(examples, 'firmware.hex'), os.path.join(work, 'fw.hex'))
    else:
        with open(os.path.join(work, 'fw.hex'), 'wb') as f:
            f.write(HEX)
    with open(os.path.join(work, 'fw.hex'), 'rb') as f:
        records = fwtruth.records(f.read())
    out, err, status, kept, answers = run(exe, sim, work, opts, pace, 'fw.hex')
    errors = fwtruth.judge(records, kept, answers, out)
    if success and (SUCCEEDED not in out or FAILED in out):
        errors.append('no success')
    if not success and (SUCCEEDED in out or FAILED not in out):
        errors.append('not reported as failed')
    for text in present:
        if text not in out:
            errors.append('no %r' % text)
    for text in absent:
        if text in out:
            errors.append('%r came' % text)
    if out.count(b'Disconnected\n') != 1:
        errors.append('not one "Disconnected"')
    if status != 0 or err:
        errors.append('exit status %d, standard error %r' % (status, err))
    log = ''
    if errors:
        with open(os.path.join(work, 'sim.log'), encoding='latin-1') as f:
            log = f.read()[-2500:]
    assert not errors, ('%s (%s): %s\n--- output:\n%r\n--- simulator log, end:\n%s'
                        % (what, ' '.join(opts), '; '.join(errors), out[-1500:], log))
