"""The firmware file changes between its check and the transfer: the utility
under the simulator is held at the Enter prompt while the file is changed in
place, and must send only what still passes the check, then fail."""
import os
import select
import subprocess
import time

import pytest

from dztest.programs import sim_command

ENTER_PROMPT = b'Type the Enter key when you are ready to continue...'
FAILED = (b'Disconnected\nError: Firmware update failed!\n'
          b'\tPower cycle Diriduzede and try again!\nCommand> ')


def changed(line):
    return b'\n\a\aError: Firmware file changed after it was checked (line %d)!\n' % line


def rewrite(path, lines):
    """Rewrites the file in place: the utility keeps the same open file."""
    with open(path, 'r+b') as f:
        f.write(b''.join(lines))
        f.truncate()


def cut_short(path, lines):
    rewrite(path, lines[:4])


def spoil_line_6(path, lines):
    lines[5] = lines[5][:11] + (b'0' if lines[5][11:12] != b'0' else b'1') + lines[5][12:]
    rewrite(path, lines)


def nul_before_line_3(path, lines):
    lines[2] = b'\0' + lines[2]
    rewrite(path, lines)


def comment_for_line_10(path, lines):
    lines[9] = b'; gone\n'
    rewrite(path, lines)


def one_record_more(path, lines):
    rewrite(path, lines + [b':00000001FF\n'])


def summed(body):
    """A record line of body (the hex after ':', no checksum) with its right checksum."""
    total = sum(bytes.fromhex(body.decode()))
    return b':' + body + b'%02X\n' % (-total & 0xFF)


def type_06_on_line_7(path, lines):
    lines[6] = summed(lines[6][1:7] + b'06' + lines[6][9:-3])
    rewrite(path, lines)


def offset_off_4_on_line_8(path, lines):
    lines[7] = summed(lines[7][1:5] + b'E2' + lines[7][7:-3])
    rewrite(path, lines)


def longer_than_its_length_on_line_9(path, lines):
    lines[8] = lines[8][:-1] + b'00\n'
    rewrite(path, lines)


def record_of_129_on_line_4(path, lines):
    lines[3] = summed(b'81000000' + b'00' * 129)
    rewrite(path, lines)


# (what, change, lines the device accepts, the message after them)
CASES = [
    ('cut short after 4 records', cut_short, list(range(4)), changed(5)),
    ('line 6 no longer sums to 0', spoil_line_6, list(range(5)), changed(6)),
    ('a NUL byte before line 3', nul_before_line_3, list(range(2)), changed(3)),
    ('line 10 now a comment', comment_for_line_10, [i for i in range(108) if i != 9], changed(109)),
    ('a record more than was checked', one_record_more, list(range(108)), changed(109)),
    # Changes that keep the line's checksum right.
    ('line 7 now of type 06', type_06_on_line_7, list(range(6)), changed(7)),
    ('line 8 now at an offset off the multiple of 4', offset_off_4_on_line_8, list(range(7)), changed(8)),
    ('line 9 longer than its length field', longer_than_its_length_on_line_9, list(range(8)), changed(9)),
    ('line 4 now a record of 129 bytes', record_of_129_on_line_4, list(range(3)), changed(4)),
]


def read_until(proc, text, out, timeout):
    """Reads on until text has come (None: to the end of the output)."""
    deadline = time.monotonic() + timeout
    fd = proc.stdout.fileno()
    while text is None or text not in out:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return out, False
        chunk = os.read(fd, 4096)
        if not chunk:
            return out, False
        out += chunk
    return out, True


def run(exe, sim, work, name, change):
    """The utility flashes work/name, changed by change once it waits for
    Enter. Returns its output after the Enter prompt and its exit status."""
    log = os.path.join(work, 'sim.log')
    saved = os.path.join(work, 'saved.hex')
    proc = subprocess.Popen(sim_command(sim, ['--fast', '--log', log, '--save-firmware', saved]) +
                            [exe], cwd=work, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        proc.stdin.write(b'firmware 1 ' + name.encode() + b'\ny\n')
        proc.stdin.flush()
        out, ok = read_until(proc, ENTER_PROMPT, b'', 30)
        if ok and change is not None:
            change()
        proc.stdin.write(b'\nx\n')
        proc.stdin.close()
        out, _ = read_until(proc, None, out, 120)
        status = proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    if not ok:
        pytest.fail('no Enter prompt:\n%r' % out)
    return out[out.index(ENTER_PROMPT) + len(ENTER_PROMPT):], status


def check(what, out, status, message, progress, saved, want_saved):
    connected = (b'\nTo begin TURN ON the Diriduzede or CYCLE THE POWER if it is already on.\n'
                 b'\a\aYou have 20 seconds to do this...\a\nConnected at 19200\n\n\n')
    errors = []
    if not out.startswith(connected):
        errors.append('not connected as usual')
    if not out.endswith(message + FAILED):
        errors.append('does not end with the message, "Disconnected" and the failure advice')
    if out.count(b'\r') != progress:
        errors.append('%d progress lines, expected %d' % (out.count(b'\r'), progress))
    if b'succeeded' in out:
        errors.append('reports success')
    if status != 0:
        errors.append('exit status %d' % status)
    if saved != want_saved:
        errors.append('the device accepted %d lines, expected %d'
                      % (saved.count(b'\n'), want_saved.count(b'\n')))
    assert not errors, '%s: %s\n--- output after the Enter prompt:\n%r' % (what, '; '.join(errors), out)


@pytest.fixture(scope='module')
def original(examples):
    with open(os.path.join(examples, 'firmware.hex'), 'rb') as f:
        lines = f.read().splitlines(keepends=True)
    assert len(lines) == 108 and all(line.startswith(b':') for line in lines)
    return lines


@pytest.mark.parametrize('what, change, accepted, message', CASES, ids=[c[0] for c in CASES])
def test_changed_file(exe, sim, work, original, what, change, accepted, message):
    path = os.path.join(work, 'fw.hex')
    with open(path, 'wb') as f:
        f.write(b''.join(original))
    out, status = run(exe, sim, work, 'fw.hex', lambda: change(path, list(original)))
    saved = b''
    if os.path.exists(os.path.join(work, 'saved.hex')):
        with open(os.path.join(work, 'saved.hex'), 'rb') as f:
            saved = f.read()
    want = b''.join(original[i] for i in accepted)
    check(what, out, status, message, len(accepted), saved, want)
