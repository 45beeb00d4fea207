#!/usr/bin/python3
"""The loader's exchange before the records, refused at each step by the
simulator: a prompt of one to three noise bytes, a sync answered with NAK, an
identifier answered with NAK. Each ends with its message, the port closed and
the failure advice; nothing is reported as success.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import subprocess

import pytest

HEX = b':020000040000FA\n:0400000001020304F2\n:00000001FF\n'
POWER = b'You have 20 seconds to do this...'
CONNECTED = b'\a\nConnected at 19200\n'
NO_PROMPT = b'\n\a\aError: did not receive the Diriduzede Firmware prompt!\n'
FAILED = b'Disconnected\nError: Firmware update failed!\n\tPower cycle Diriduzede and try again!\nCommand> \n'

# (what, simulator options, the output after the power-on text)
CASES = [
    ('a prompt of 1 noise byte', ['--prompt-noise', '1'], NO_PROMPT + b'Got 1: 0xff\n' + FAILED),
    ('a prompt of 2 noise bytes', ['--prompt-noise', '2'], NO_PROMPT + b'Got 2: 0xff 0x80\n' + FAILED),
    ('a prompt of 3 noise bytes', ['--prompt-noise', '3'], NO_PROMPT + b'Got 3: 0xff 0x80 0xaa\n' + FAILED),
    ('the sync refused', ['--refuse-sync'],
     b'\n\a\aError: did not synchronize with the Diriduzede!\n' + FAILED),
    ('the identifier refused', ['--refuse-identifier'],
     CONNECTED + b'\n\a\aError: did not receive VoVoDi identifier acknowledgement!\n' + FAILED),
]


@pytest.mark.parametrize('what, opts, tail', CASES, ids=[c[0] for c in CASES])
def test_refused_step(exe, sim, work, what, opts, tail):
    with open(os.path.join(work, 'fw.hex'), 'wb') as f:
        f.write(HEX)
    proc = subprocess.run([sim, '--fast', '--com', '1', '--save-firmware', 'saved.hex'] + opts +
                          ['--', exe], input=b'firmware 1 fw.hex\ny\n\n', cwd=work,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    out = proc.stdout
    got = out[out.find(POWER) + len(POWER):] if POWER in out else out
    errors = []
    if got != tail:
        errors.append('output after the power-on text:\n    got      %r\n    expected %r' % (got, tail))
    # The prompt loop meets the end of the input afterwards.
    if proc.returncode != 1 or proc.stderr:
        errors.append('exit status %d, standard error %r' % (proc.returncode, proc.stderr))
    saved = os.path.join(work, 'saved.hex')
    if os.path.exists(saved) and os.path.getsize(saved) > 0:
        errors.append('the device kept record lines')
    assert not errors, '%s: %s' % (what, '; '.join(errors))
