#!/usr/bin/python3
"""Standard output on a full device: the run ends with one line on standard
error naming the write error, and a status that is not 0 (2 for the
options, 1 for the prompt); a status that already said failure stays.

Usage: write_error_test.py UTILITY EXAMPLES
"""
import os
import subprocess
import sys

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


def main():
    exe, examples = (os.path.abspath(p) for p in sys.argv[1:3])
    ok = True
    for args, stdin, status in CASES:
        with open('/dev/full', 'wb') as full:
            proc = subprocess.run([exe] + args, input=stdin, stdout=full, stderr=subprocess.PIPE,
                                  cwd=examples, timeout=60)
        # What the run says on standard error besides comes before the line.
        if proc.returncode != status or not proc.stderr.endswith(MESSAGE) or proc.stderr.count(b'write error') != 1:
            ok = False
            print('FAIL: %s with input %r: exit status %d (expected %d), standard error %r'
                  % (' '.join(args) or 'the prompt', stdin, proc.returncode, status, proc.stderr))
        # The same run to a pipe says nothing of the kind.
        proc = subprocess.run([exe] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=examples, timeout=60)
        if b'write error' in proc.stderr:
            ok = False
            print('FAIL: %s: a write error to a pipe' % (' '.join(args) or 'the prompt'))
    if not ok:
        sys.exit(1)
    print('ok')


if __name__ == '__main__':
    main()
