#!/usr/bin/python3
"""A device that answers a record line late: a status is taken only as the
answer to the line just sent, and the update reports success only when every
record line of the file was answered ACK, each answer to its own sending.

The simulator holds the answer to a chosen record line back (--fw-delay), as
a device stopped for a moment does; the utility's status wait is about
0.15 s and a status may come up to 1 s after it.

Usage: late_status_test.py --exe UTILITY --sim SIMULATOR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HEX = (b'; test image for the loader\n'
       b':020000040000FA\n'
       b':0400000001020304F2\n'
       b'\n'
       b':00000001FF\n')
RECORDS = [l for l in HEX.split(b'\n') if l.startswith(b':')]

SUCCEEDED = b'Firmware update succeeded!'
FAILED = b'Error: Firmware update failed!'


def timed_out(line):
    return b'Error: Firmware updating error: timed out on Line %d, resending.' % line


# (what, simulator options, success expected, the record lines the device
# keeps, message texts that must come, message texts that must not)
CASES = [
    ('the second record answered 0.3 s late', ['--fw-delay', '2=300'],
     True, RECORDS, [], [timed_out(3)]),
    # Taken one line late, the fourth line's fatal answer would be left unread
    # while success is reported; answered in turn there is no fourth line.
    ('late, and a fatal answer to a fourth line', ['--fw-delay', '2=300', '--fw-status', '4=0x18'],
     True, RECORDS, [], [timed_out(3)]),
    ('late, then the last line answered fatal', ['--fw-delay', '2=300', '--fw-status', '3=0x18'],
     False, RECORDS[:2], [b'Error: Firmware updating error: fatal on Line 5- aborting!'], [timed_out(3)]),
    ('late, a checksum complaint', ['--fw-delay', '2=300', '--fw-status', '2=0x12'],
     True, RECORDS, [b'Error: Firmware updating error: bad record checksum on Line 3, resending.'],
     [timed_out(3)]),
    # Later than the utility waits: it times out and sends the line again; the
    # late answer and the answer to the second sending cannot both be taken.
    ('the second record answered 1.8 s late', ['--fw-delay', '2=1800'],
     False, None, [timed_out(3), b'Error: Firmware updating error: unexpected status (0x06) '], []),
    ('late beyond the wait, on the last line', ['--fw-delay', '3=1800'],
     False, None, [timed_out(5), b'Error: Firmware updating error: unexpected status (0x06) '], []),
]


def run(args, work, opts):
    saved = os.path.join(work, 'saved.hex')
    proc = subprocess.run([args.sim, '--fast', '--com', '1', '--log', os.path.join(work, 'sim.log'),
                           '--save-firmware', saved] + opts + ['--', args.exe],
                          input=b'firmware 1 fw.hex\ny\n\nx\n', cwd=work, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    lines = []
    if os.path.exists(saved):
        with open(saved, 'rb') as f:
            lines = f.read().split(b'\n')[:-1]
    return proc.stdout, proc.stderr, proc.returncode, lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--exe', required=True)
    ap.add_argument('--sim', required=True)
    args = ap.parse_args()
    args.exe, args.sim = os.path.abspath(args.exe), os.path.abspath(args.sim)
    ok = True
    for what, opts, success, kept, present, absent in CASES:
        work = tempfile.mkdtemp(prefix='dz-fw-late-')
        try:
            with open(os.path.join(work, 'fw.hex'), 'wb') as f:
                f.write(HEX)
            out, err, status, saved = run(args, work, opts)
            errors = []
            if success and (SUCCEEDED not in out or FAILED in out):
                errors.append('no success')
            if not success and (SUCCEEDED in out or FAILED not in out):
                errors.append('not reported as failed')
            if kept is not None and saved != kept:
                errors.append('the device kept %r' % saved)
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
            if errors:
                ok = False
                with open(os.path.join(work, 'sim.log'), encoding='latin-1') as f:
                    log = f.read()[-2000:]
                print('FAIL: %s (%s): %s\n--- output:\n%r\n--- simulator log, end:\n%s'
                      % (what, ' '.join(opts), '; '.join(errors), out[-1500:], log))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    if not ok:
        sys.exit(1)
    print('ok')


if __name__ == '__main__':
    main()
