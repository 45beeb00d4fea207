"""A firmware update judged by what the device itself kept. The simulator
writes each record line its loader accepted (--save-firmware) and logs each
status it sent; the update must say "succeeded" exactly when the device
holds every record line of the file, in file order, and its last answer
was ACK. Resends may leave a line saved twice in a row: that is one line.

draw() makes a schedule of faults for the simulator: statuses held back up
to 3 s, refusals, silences, a fatal or buffer-full status, on any record
line the loader receives (resends count). run() updates a device under such
a schedule and returns what judge() found wrong with the outcome."""
import os
import re
import shutil
import subprocess
import tempfile
import time

from dztest.programs import run_under_sim

ACK = 0x06
REFUSALS = (0x11, 0x12, 0x15)
FATAL = (0x17, 0x18)
LONGEST_DELAY_MS = 3000

# The utility's waits for a record line's status, in seconds, at most: the
# line's own wait and the late one, and the wait for a held answer.
LINE_WAIT = 0.1 + 0.15 + 1.0
HELD_WAIT = 3.0 + 0.5 + 0.5

SUCCEEDED = b'Firmware update succeeded!'
FAILED = b'Error: Firmware update failed!'

ANSWERED = re.compile(r'record line (\d+): (?:answered 0x([0-9a-f]{2})|no answer sent)')
# The update ends at the device's first fatal or buffer-full answer and at
# its tenth error, even when a sending still on its way is accepted after.
TOO_MANY = b'Error: maximum Firmware updating errors (10) encountered- aborting!'

# A small image: distinct record lines, a comment and a blank line between.
HEX = (b'; test image for the loader\n'
       b':020000040000FA\n'
       b':0400000001020304F2\n'
       b'\n'
       b':0400040005060708DE\n'
       b':00000001FF\n')


def records(hex_text):
    return [l.rstrip(b'\r') for l in hex_text.split(b'\n') if l.startswith(b':')]


def draw(rng, record_count):
    """Simulator options for one update of record_count record lines, and
    the delays and statuses drawn ({sending: ms}, {sending: byte or 'none'})."""
    # Resends add sendings: the last line may be the loader's line count + a few.
    last = record_count + 4
    delays, statuses = {}, {}
    for _ in range(rng.randint(1, 4)):
        # Half of the faults on the last line's sendings, where a wrong
        # verdict is likeliest.
        n = rng.randint(1, last) if rng.random() < 0.5 else rng.randint(record_count, last)
        kind = rng.random()
        if kind < 0.45:
            # Around the utility's wait for a line as often as anywhere.
            delays[n] = rng.choice([rng.randint(0, LONGEST_DELAY_MS), rng.randint(1000, 1600)])
        elif kind < 0.75:
            statuses[n] = rng.choice(REFUSALS)
        elif kind < 0.92:
            statuses[n] = 'none'
        else:
            statuses[n] = rng.choice(FATAL)
    opts = []
    if delays:
        opts += ['--fw-delay', ','.join('%d=%d' % kv for kv in sorted(delays.items()))]
    if statuses:
        opts += ['--fw-status', ','.join('%d=%s' % (n, s if s == 'none' else '0x%02x' % s)
                                          for n, s in sorted(statuses.items()))]
    return opts, delays, statuses


def bound(delays, statuses, pace):
    """Seconds an update under the schedule may take, generously."""
    per_fault = LINE_WAIT + HELD_WAIT
    return (15.0 + (10.0 if pace else 0.0) + sum(delays.values()) / 1000.0
            + per_fault * (len(delays) + len(statuses)))


def device_record(saved_path, log_path):
    """The record lines the device kept, and its answers in turn (None for
    an answer that never went out)."""
    lines = []
    if os.path.exists(saved_path):
        with open(saved_path, 'rb') as f:
            lines = f.read().split(b'\n')[:-1]
    with open(log_path, encoding='latin-1') as f:
        answers = [int(m.group(2), 16) if m.group(2) else None for m in ANSWERED.finditer(f.read())]
    return lines, answers


def collapse(lines):
    """Lines saved twice in a row, by a resend, as one."""
    return [l for i, l in enumerate(lines) if i == 0 or l != lines[i - 1]]


def judge(file_records, kept, answers, out, status=None):
    """What is wrong with the utility's verdict, given what the device kept
    and answered; status is the exit status of a run with -c, if it was one."""
    problems = []
    last_answer = answers[-1] if answers else None
    truth = collapse(kept) == file_records and last_answer == ACK
    said = SUCCEEDED in out
    stopped = any(a in FATAL for a in answers) or TOO_MANY in out
    if said == (FAILED in out):
        problems.append('no single verdict')
    elif said != truth and not (stopped and not said):
        problems.append('said %s, but the device %s (its last answer %s)'
                        % ('"succeeded"' if said else '"failed"',
                           'holds the whole file' if collapse(kept) == file_records
                           else 'holds %d of %d lines' % (len(collapse(kept)), len(file_records)),
                           'none' if last_answer is None else '0x%02x' % last_answer))
    if status is not None and status != (0 if said else 4):
        problems.append('exit status %d' % status)
    return problems


def run(exe, sim, opts, pace=False, hex_text=HEX, timeout=120):
    """Updates a simulated device from hex_text under the simulator options
    opts: (problems, the utility's output, the simulator's log, seconds)."""
    work = tempfile.mkdtemp(prefix='dz-fw-truth-')
    try:
        with open(os.path.join(work, 'fw.hex'), 'wb') as f:
            f.write(hex_text)
        saved, log = os.path.join(work, 'saved.hex'), os.path.join(work, 'sim.log')
        options = ['--log', log, '--save-firmware', saved] + ([] if pace else ['--fast']) + list(opts)
        start = time.monotonic()
        try:
            proc = run_under_sim(sim, [exe, '--yes', '-c', 'firmware 1 fw.hex'], options, work,
                                 timeout=timeout)
        except subprocess.TimeoutExpired:
            return ['still running after %.0f s' % timeout], b'', '', time.monotonic() - start
        took = time.monotonic() - start
        kept, answers = device_record(saved, log)
        problems = judge(records(hex_text), kept, answers, proc.stdout, proc.returncode)
        if b'Connected at 19200' not in proc.stdout:
            problems.append('no record line went out')
        if proc.stderr:
            problems.append('standard error: %r' % proc.stderr[:300])
        with open(log, encoding='latin-1') as f:
            log_text = f.read()
        return problems, proc.stdout, log_text, took
    finally:
        shutil.rmtree(work, ignore_errors=True)
