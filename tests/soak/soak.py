#!/usr/bin/python3
"""Full sessions against a misbehaving simulated device: each reads the
example files, connects, downloads and updates the firmware, with faults drawn
at random from the simulator's options. What must come of the faults drawn is
worked out here beforehand: the utility's messages and exit status, and what
the device holds afterwards (the images and the firmware lines it accepted,
byte for byte). Any difference fails the run, and so does a session that
outlives the time-outs its faults allow. A share of the sessions draws its
firmware faults as tests/firmware/truth_test.py does (dztest.fwtruth), with
statuses held back beyond the utility's waits: there the update's verdict is
checked against what the device kept and answered.

Usage: tests/soak/soak.py --exe UTILITY --sim SIMULATOR --examples DIR [--seed S]
       [--jobs J] [--session I] SESSIONS
A session is drawn from the seed and its number alone, so
"--seed S --session I" repeats session I of a run. scripts/soak.sh builds
the programs and runs this with tests/support on PYTHONPATH."""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

from dztest import fwtruth
from dztest.images import data_frames, download_frames, example_images
from dztest.programs import run_under_sim, sim_command

STDIN = (b'configure station.cfg\nrules filters.rules\nconnect 1\ndownload\n'
         b'firmware 1 firmware.hex\ny\n\nx\n')

ACK, NAK = 0x06, 0x15
NOISE = [0xff, 0x80, 0xaa, 0x7f, 0x55, 0xc3, 0x9e, 0xe7]  # the simulator's noise bytes, in turn

# The utility's time-outs, in seconds.
REPLY_WAIT = 5.0      # a download packet's ACK
FATAL_PAUSE = 5.0     # the pause before the end on a failed port read
RECORD_WAIT = 0.1     # a record line's status byte
LATE_WAIT = 1.0       # then for a late one; and after the last line, for one unasked
HELD_WAIT = 4.0       # for the answer to a sending that timed out, once the line has its ACK
WRITE_WAIT = 0.1      # a record line's write
# What a session takes without any wait, at most, on a busy machine.
WORK = 15.0
# The share of sessions that a signal stops at a random moment, the signals
# drawn, and how soon the utility must end after one (200 ms and slack).
INTERRUPTED_SHARE = 0.2
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
STOP_TIME = 1.0
STOPPED_FIRMWARE = re.compile(r'interrupted after record (\d+) of (\d+): power cycle the Diriduzede '
                              r'and start the update again\n')

CONSOLE_BYTES = 11    # ctrl-C, then "download\r\n", before the first frame

# The utility's messages as the soak reads them (message_lines): a line each,
# its bells left out.
MESSAGES = {
    'connected': 'Connected at %d',
    'disconnected': 'Disconnected',
    'version too old': 'Error: received Diriduzede version %s but minimal is 2.1!',
    'not connected': 'Error: not Connected!',
    'conf downloaded': 'Downloading Configuration succeeded',
    'rules downloaded': 'Downloading Rules succeeded',
    'no answer': 'Error: reading ack or nak: 0',
    'bad answer': 'Error: reading ack or nak: got 0x%02x',
    'conf command failed': 'Error: writing Configuration command failed: %d',
    'data packet failed': 'Error: writing data pkt: %d',
    'conf file failed': 'Error: writing Configuration file failed: %d',
    'rules command failed': 'Error: writing Rules command failed: %d',
    'rules file failed': 'Error: writing Rules file failed: %d',
    'finish failed': 'Error: error writing finish pkt: %d',
    'download failed': 'Error: Download failed: %d',
    'no loader prompt': 'Error: did not receive the Diriduzede Firmware prompt!',
    'first bytes': 'Got 4: %s',
    'record write stalled': 'Error: wrote 0 of %d, got error on port COM1: Connection timed out',
    'sync write failed': 'Error: wrote FIRMSYNC attention character, got error on port COM1',
    'too many errors': 'Error: maximum Firmware updating errors (10) encountered- aborting!',
    'record refused': 'Error: Firmware updating error: %s',
    'firmware failed': 'Error: Firmware update failed!',
    'firmware updated': 'Firmware update succeeded!',
}

# The loader's statuses, in 'record refused'.
STATUS_TEXT = {0x00: 'timed out on Line %d, resending.',
               0x11: "didn't get start character on Line %d, resending.",
               0x12: 'bad record checksum on Line %d, resending.',
               0x15: 'validation on Line %d, resending.',
               0x17: 'buffer full on Line %d- aborting!',
               0x18: 'fatal on Line %d- aborting!'}
UNKNOWN_STATUS = 'unknown (0x%02x) on Line %d, resending.'

# Standard error's start on a failed port read.
FATAL_ERROR = '\a\aError: could not read on COM port COM1: '


def msg(name, *values):
    return MESSAGES[name] % values


def firmware_records(examples):
    with open(os.path.join(examples, 'firmware.hex'), 'rb') as f:
        return [l.rstrip(b'\r\n') for l in f if l.startswith(b':')]


def draw(rng, records, frames):
    """The simulator's options for one session, and the faults by kind."""
    opts, kinds = [], []
    # The console and the line.
    r = rng.random()
    noise = 0
    if r < 0.15:
        noise = rng.randint(1, 8)
        opts += ['--noise', str(noise)]
        kinds.append('noise')
    if rng.random() < 0.15:
        opts += ['--zeros']
        kinds.append('zeros')
    old = None
    if rng.random() < 0.04:
        # The banner's text, and the version the utility reads from it.
        text, old = rng.choice([('2.0', '2.0'), ('1.9', '1.9'), ('2.0b', '2.0')])
        opts += ['--fw-version', text]
        kinds.append('old version')
    # The download.
    download = None
    r = rng.random()
    if r < 0.2:
        k, times = rng.randint(1, len(frames)), rng.randint(1, 6)
        opts += ['--nak', str(k), '--nak-times', str(times)]
        download = ('nak', k, times)
    elif r < 0.28:
        k = rng.randint(1, len(frames))
        opts += ['--no-reply', str(k)]
        download = ('no reply', k)
    elif r < 0.38:
        k = rng.randint(1, len(frames))
        byte = rng.choice([0, NAK] + [b for b in range(256) if b not in (0, ACK, NAK)])
        opts += ['--garbage', str(k), '--garbage-byte', str(byte)]
        download = ('garbage', k, byte)
    elif r < 0.44:
        k = rng.randint(1, len(frames))
        opts += ['--hangup-packet', str(k)]
        download = ('hang-up at a packet', k)
    if download:
        kinds.append(download[0])
    # The firmware loader.
    firmware = None
    r = rng.random()
    if r < 0.3:
        schedule = {}
        for _ in range(rng.randint(1, 5)):
            n = rng.randint(1, len(records) + 3)
            schedule[n] = rng.choice(['none', 0x12, 0x11, 0x15, 0x00, 0x17, 0x18, ACK,
                                      rng.randint(1, 255)])
        opts += ['--fw-status', ','.join('%d=%s' % (n, s if s == 'none' else '0x%02x' % s)
                                         for n, s in sorted(schedule.items()))]
        firmware = ('firmware statuses', schedule)
    elif r < 0.36:
        n = rng.randint(1, len(records))
        opts += ['--fw-hangup', str(n)]
        firmware = ('hang-up at a record line', n)
    elif r < 0.4:
        opts += ['--no-loader']
        firmware = ('no loader',)
    elif r < 0.44:
        n = rng.randint(1, len(records))
        opts += ['--fw-stall', str(n)]
        firmware = ('stall at a record line', n)
    elif r < 0.6:
        # Statuses held back up to 3 s, refused, unanswered, fatal: the
        # verdict is judged by what the device kept (dztest.fwtruth).
        fw_opts, delays, statuses = fwtruth.draw(rng, len(records))
        opts += fw_opts
        firmware = ('firmware judged by the device', fwtruth.bound(delays, statuses, False))
    if firmware:
        kinds.append(firmware[0])
    # A hang-up at any byte since power-on, in the download or in the loader,
    # when nothing else changes how many bytes come.
    hangup = None
    if download is None and firmware is None and rng.random() < 0.25:
        total = CONSOLE_BYTES + sum(frames) + 10 + sum(len(l) + 1 for l in records)
        hangup = rng.randint(1, total)
        opts += ['--hangup', str(hangup)]
        kinds.append('hang-up at a byte')
    # A status held back, less than the utility waits for a late one: it is
    # still the answer to its own line, whatever else is scheduled.
    delay = None
    if hangup is None and (firmware is None or firmware[0] == 'firmware statuses') and rng.random() < 0.1:
        delay = (rng.randint(1, len(records) + 3), rng.randint(150, 700))
        opts += ['--fw-delay', '%d=%d' % delay]
        kinds.append('delayed status')
    if not kinds:
        kinds.append('none')
    return opts, kinds, dict(noise=noise, old=old, download=download, firmware=firmware, hangup=hangup,
                             delay=delay)


def download_layout(conf, rules):
    """The frames of a download of the images conf and rules, and the number
    of the rules command's frame (the frames count from 1)."""
    return dict(frames=download_frames(len(conf), len(rules)),
                rules_command=2 + len(data_frames(len(conf))))


def packet_failure(layout, k, code, answer):
    """The messages of a download that fails at frame k with dwn_write_pkt's
    code; answer is the message about the answer read, if any."""
    rules_command, finish = layout['rules_command'], len(layout['frames'])
    out = []
    if k >= rules_command:
        out.append(msg('conf downloaded'))
    if k >= finish:
        out.append(msg('rules downloaded'))
    if answer:
        out.append(answer)
    if k == 1:
        out += [msg('conf command failed', code), msg('download failed', -1)]
    elif k < rules_command:
        out += [msg('data packet failed', code), msg('conf file failed', -3), msg('download failed', -2)]
    elif k == rules_command:
        out += [msg('rules command failed', code), msg('download failed', -3)]
    elif k < finish:
        out += [msg('data packet failed', code), msg('rules file failed', -3), msg('download failed', -4)]
    else:
        out += [msg('finish failed', code), msg('download failed', -5)]
    return out


def predict(plan, records, layout):
    """What the session must give: message lines, exit status, images saved
    (None: none), firmware lines saved, and the seconds its waits may take."""
    msgs, wait = [], 0.0
    saved = {'conf': False, 'rules': False}
    fw_saved = []
    hangup = plan['hangup']
    frames = layout['frames']

    def fatal():
        return dict(msgs=msgs, status=3, saved=saved, fw_saved=fw_saved, wait=wait + FATAL_PAUSE)

    def cut_at(k):
        # The download ends while frame k is under way: what came before it stays.
        if k >= layout['rules_command']:
            msgs.append(msg('conf downloaded'))
            saved['conf'] = True
        if k >= len(frames):
            msgs.append(msg('rules downloaded'))
            saved['rules'] = True

    # connect
    if plan['old']:
        msgs.append(msg('version too old', plan['old']))
        msgs.append(msg('not connected'))
    else:
        if hangup is not None and hangup <= 1:
            return fatal()
        msgs.append(msg('connected', 9600))
        if hangup is not None and hangup <= CONSOLE_BYTES:
            return fatal()
        # download
        d = plan['download']
        end = CONSOLE_BYTES
        failed_at = None
        for k, size in enumerate(frames, 1):
            end += size
            if hangup is not None and hangup <= end:
                cut_at(k)
                return fatal()
            if d and d[1] == k:
                kind = d[0]
                if kind == 'nak' and d[2] >= 5:
                    failed_at = (k, -6, None)
                elif kind == 'no reply' or (kind == 'garbage' and d[2] == 0):
                    failed_at = (k, -4, msg('no answer'))
                    wait += REPLY_WAIT
                elif kind == 'garbage' and d[2] == NAK:
                    failed_at = (k, -6, None)
                elif kind == 'garbage':
                    failed_at = (k, -5, msg('bad answer', d[2]))
                elif kind == 'hang-up at a packet':
                    cut_at(k)
                    return fatal()
                if failed_at:
                    break
        if failed_at:
            k, code, answer = failed_at
            msgs += packet_failure(layout, k, code, answer)
            saved['conf'] = k >= layout['rules_command']
            saved['rules'] = k >= len(frames)
        else:
            msgs += [msg('conf downloaded'), msg('rules downloaded')]
            saved['conf'] = saved['rules'] = True
        msgs.append(msg('disconnected'))
        # A hang-up byte past the download counts again from the loader's power-on.

    # firmware
    fw = plan['firmware']
    failure = [msg('disconnected'), msg('firmware failed')]
    first4 = None
    if fw and fw[0] == 'no loader':
        first4 = [NOISE[i % 8] for i in range(min(plan['noise'], 4))] + list(b'\r\nDiriduzede')
    elif plan['noise'] >= 4:
        first4 = [NOISE[i % 8] for i in range(4)]
    if first4 is not None:
        msgs.append(msg('no loader prompt'))
        msgs.append(msg('first bytes', ' '.join('0x%02x' % b for b in first4[:4])))
        msgs += failure
        return dict(msgs=msgs, status=0, saved=saved, fw_saved=fw_saved, wait=wait)
    if hangup is not None and hangup <= 1:
        return fatal()
    msgs.append(msg('connected', 19200))
    if hangup is not None and hangup <= 10:
        return fatal()
    if fw and fw[0] == 'firmware judged by the device':
        return dict(msgs=msgs, status=0, saved=saved, fw_saved=None, wait=wait + fw[1])
    schedule = fw[1] if fw and fw[0] == 'firmware statuses' else {}
    fw_hangup = fw[1] if fw and fw[0] == 'hang-up at a record line' else None
    stall = fw[1] if fw and fw[0] == 'stall at a record line' else None
    count, errors, sent = 0, 0, 10
    for line_no, line in enumerate(records, 1):
        while True:
            count += 1
            sent += len(line) + 1
            if count == fw_hangup or (hangup is not None and hangup <= sent):
                return fatal()
            if count == stall:
                msgs.append(msg('record write stalled', len(line) + 1))
                msgs.append(msg('sync write failed'))
                msgs += failure
                return dict(msgs=msgs, status=0, saved=saved, fw_saved=fw_saved, wait=wait + WRITE_WAIT)
            s = schedule.get(count, ACK)
            if plan['delay'] and plan['delay'][0] == count and s != 'none':
                wait += plan['delay'][1] / 1000.0
            if s == 'none':
                wait += HELD_WAIT
            if s == 'none' or s == 0:
                s = 0
                wait += RECORD_WAIT + LATE_WAIT
            if s == ACK:
                fw_saved.append(line)
                break
            errors += 1
            if errors >= 10:
                msgs.append(msg('too many errors'))
                msgs += failure
                return dict(msgs=msgs, status=0, saved=saved, fw_saved=fw_saved, wait=wait)
            if s in STATUS_TEXT:
                msgs.append(msg('record refused', STATUS_TEXT[s] % line_no))
            else:
                msgs.append(msg('record refused', UNKNOWN_STATUS % (s, line_no)))
            if s in (0x17, 0x18):
                msgs += failure
                return dict(msgs=msgs, status=0, saved=saved, fw_saved=fw_saved, wait=wait)
    msgs += [msg('disconnected'), msg('firmware updated')]
    return dict(msgs=msgs, status=0, saved=saved, fw_saved=fw_saved, wait=wait + LATE_WAIT)


MESSAGE = re.compile(r'Error|Warning|succeeded|Connected at|Disconnected|^Got \d')


def message_lines(out):
    lines = []
    for piece in re.split(r'[\r\n]', out.decode('latin-1')):
        piece = piece.replace('\a', '').strip()
        # A message may follow the progress line without a line end of its own.
        m = re.search(r'Error|Warning', piece)
        if m:
            piece = piece[m.start():]
        if piece.startswith('Command> '):
            piece = piece[len('Command> '):]
        if MESSAGE.search(piece):
            lines.append(piece)
    return lines


def utility_pid(sim_pid):
    """The utility the simulator runs, once it has started it."""
    try:
        with open('/proc/%d/task/%d/children' % (sim_pid, sim_pid)) as f:
            pids = f.read().split()
        return int(pids[0]) if pids else None
    except OSError:
        return None


def run_stopped(cmd, work, signo, delay, bound):
    """Runs a session and sends signo to the utility after delay seconds:
    (process, standard output, standard error, seconds from the signal to
    the end, or None when the session had ended before, the utility's PID)."""
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=work)
    # The input goes in whole at once, as the other sessions' does.
    proc.stdin.write(STDIN)
    proc.stdin.close()
    out, err = [], []
    readers = [threading.Thread(target=lambda f=f, b=b: b.append(f.read())) for f, b in
               ((proc.stdout, out), (proc.stderr, err))]
    for t in readers:
        t.start()
    sent = pid = None
    try:
        proc.wait(timeout=delay)
    except subprocess.TimeoutExpired:
        deadline = time.monotonic() + 2
        while pid is None and time.monotonic() < deadline:
            pid = utility_pid(proc.pid)
        if pid is not None:
            os.kill(pid, signo)
            sent = time.monotonic()
    try:
        proc.wait(timeout=bound + 60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    ended = time.monotonic()
    for t in readers:
        t.join()
    return proc, out[0], err[0], (ended - sent) if sent is not None else None, pid


def check_stopped(proc, out, err, stop_took, signo, records, work, tty, pid):
    """What any session that a signal stopped must show."""
    problems = []
    status = proc.returncode
    text = err.decode('latin-1')
    if status == 3:
        allowed = STOP_TIME + FATAL_PAUSE  # the fatal pause is not cut short
    else:
        allowed = STOP_TIME
        if status != 128 + signo:
            problems.append('exit status %d after signal %d' % (status, signo))
        if not re.search(r'(^|\n)interrupted', text):
            problems.append('no line on what was interrupted: %r' % text[:300])
    if stop_took > allowed:
        problems.append('ended %.1f s after the signal' % stop_took)
    m = STOPPED_FIRMWARE.search(text)
    lines = []
    path = os.path.join(work, 'firmware.saved')
    if os.path.exists(path):
        with open(path, 'rb') as f:
            lines = f.read().split(b'\n')[:-1]
    if m:
        if b'succeeded' in out.split(b'Firmware update')[-1]:
            problems.append('an interrupted update said "succeeded"')
        done = int(m.group(1))
        # A line whose status was late when the signal came may be held too.
        # Lines sent again may be kept twice in a row.
        lines = fwtruth.collapse(lines)
        if int(m.group(2)) != len(records) or lines not in (records[:done], records[:done + 1]):
            problems.append('firmware lines saved: %d, the message says %s' % (len(lines), m.group(0).strip()))
    if tty:
        # By its PID: sessions run side by side, and once this one's pty is
        # free another session may get its number, and its lock file's name.
        lock = '/var/lock/LCK..' + tty[len('/dev/'):].replace('/', '_')
        if lock_owner(lock) == pid:
            problems.append('lock file %s of PID %d left behind' % (lock, pid))
    return problems


def lock_owner(lock):
    """The PID a lock file holds: ten digits and a line feed, or four binary
    bytes; None when there is no lock file or it names none."""
    try:
        with open(lock, 'rb') as f:
            text = f.read(32)
    except OSError:
        return None
    if len(text) == 4 and b'\n' not in text:
        return struct.unpack('=i', text)[0]
    try:
        return int(text)
    except ValueError:
        return None


def run_session(args, seed, number, device):
    """Session number of the seed against device, the example files'
    firmware records, download layout and images."""
    records, layout, expected = device['records'], device['layout'], device['images']
    rng = random.Random('%s-%d' % (seed, number))
    opts, kinds, plan = draw(rng, records, layout['frames'])
    want = predict(plan, records, layout)
    bound = WORK + want['wait']
    # Drawn after the faults, so that a session's faults stay what they were.
    stop = None
    if rng.random() < INTERRUPTED_SHARE:
        # From 0.2 s on: the utility has its handlers by then.
        stop = (rng.choice(SIGNALS), rng.uniform(0.2, min(want["wait"] + 2.0, 8.0)))
        kinds = list(kinds) + ['signal']
    work = tempfile.mkdtemp(prefix='dz-soak-')
    problems = []
    try:
        for name in ('station.cfg', 'filters.rules', 'firmware.hex'):
            shutil.copy(os.path.join(args.examples, name), work)
        options = ['--log', os.path.join(work, 'sim.log'), '--save-dir', os.path.join(work, 'saved'),
                   '--save-firmware', os.path.join(work, 'firmware.saved'), '--fast'] + opts
        start = time.monotonic()
        if stop is not None:
            signo, delay = stop
            cmd = sim_command(args.sim, options) + [args.exe]
            proc, out, err, stop_took, pid = run_stopped(cmd, work, signo, delay, bound)
            took = time.monotonic() - start
            if stop_took is not None:
                with open(os.path.join(work, 'sim.log'), encoding='latin-1') as f:
                    first = f.readline()
                tty = first.split(' on ', 1)[1].strip() if ' on ' in first else None
                problems = check_stopped(proc, out, err, stop_took, signo, records, work, tty, pid)
                if problems:
                    problems.insert(0, 'signal %d after %.2f s' % (signo, delay))
                return dict(number=number, kinds=kinds, opts=opts + ['(signal %d at %.2f s)' % (signo, delay)],
                            took=took, bound=bound, problems=problems)
            # It had ended before the signal: a session like any other.
            proc = subprocess.CompletedProcess(cmd, proc.returncode, out, err)
        try:
            if stop is None:
                proc = run_under_sim(args.sim, [args.exe], options, work, STDIN, timeout=bound + 60)
        except subprocess.TimeoutExpired:
            return dict(number=number, kinds=kinds, opts=opts, took=time.monotonic() - start,
                        bound=bound, problems=['still running %.0f s after its bound' % 60])
        took = time.monotonic() - start
        got = message_lines(proc.stdout)
        judged = want['fw_saved'] is None
        if judged:
            # What the update says on the way is the device's doing; its
            # verdict must be what the device kept.
            head, tail = got[:len(want['msgs'])], got[len(want['msgs']):]
            ends = ([msg('disconnected'), msg('firmware updated')], [msg('disconnected'), msg('firmware failed')])
            if head != want['msgs'] or tail[-2:] not in ends:
                problems.append('messages:\n    got      %s\n    expected %s, then the update\'s'
                                % (got, want['msgs']))
            kept, answers = fwtruth.device_record(os.path.join(work, 'firmware.saved'),
                                               os.path.join(work, 'sim.log'))
            problems += fwtruth.judge(records, kept, answers, proc.stdout)
        elif got != want['msgs']:
            problems.append('messages:\n    got      %s\n    expected %s' % (got, want['msgs']))
        if proc.returncode != want['status']:
            problems.append('exit status %d, expected %d' % (proc.returncode, want['status']))
        err = proc.stderr.decode('latin-1')
        if want['status'] == 3:
            if not err.startswith(FATAL_ERROR):
                problems.append('standard error: %r' % err[:200])
        elif err:
            problems.append('standard error: %r' % err[:200])
        for name in ('conf', 'rules'):
            path = os.path.join(work, 'saved', name + '.bin')
            there = os.path.exists(path)
            if there != want['saved'][name]:
                problems.append('%s.bin %s' % (name, 'saved' if there else 'not saved'))
            elif there:
                with open(path, 'rb') as f:
                    if f.read() != expected[name]:
                        problems.append('%s.bin differs from the expected image' % name)
        path = os.path.join(work, 'firmware.saved')
        lines = []
        if os.path.exists(path):
            with open(path, 'rb') as f:
                lines = f.read().split(b'\n')[:-1]
        if not judged and lines != want['fw_saved']:
            problems.append('firmware lines saved: %d, expected %d (the first %d of the file)'
                            % (len(lines), len(want['fw_saved']), len(want['fw_saved'])))
        if took > bound:
            problems.append('took %.1f s, more than its bound %.1f s' % (took, bound))
        if problems:
            with open(os.path.join(work, 'sim.log'), encoding='latin-1') as f:
                tail = f.read()[-1500:]
            problems.append('simulator log, end:\n' + tail)
        return dict(number=number, kinds=kinds, opts=opts, took=took, bound=bound, problems=problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('sessions', type=int, nargs='?', default=200)
    ap.add_argument('--exe', required=True)
    ap.add_argument('--sim', required=True)
    ap.add_argument('--examples', required=True)
    ap.add_argument('--seed', type=int)
    ap.add_argument('--jobs', type=int, default=2)
    ap.add_argument('--session', type=int, help='run only this session of the seed')
    args = ap.parse_args()
    args.exe, args.sim, args.examples = (os.path.abspath(p) for p in (args.exe, args.sim, args.examples))
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print('soak: seed %d (repeat with --seed %d)' % (seed, seed), flush=True)

    conf, rules = example_images(args.examples)
    rules = b''.join(rules)
    device = dict(records=firmware_records(args.examples), layout=download_layout(conf, rules),
                  images={'conf': conf, 'rules': rules})

    numbers = [args.session] if args.session is not None else range(1, args.sessions + 1)
    kinds = collections.Counter()
    failures = []
    finished = []
    longest = None
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for r in pool.map(lambda n: run_session(args, seed, n, device), numbers):
            kinds.update(r['kinds'])
            if longest is None or r['took'] > longest['took']:
                longest = r
            done = len(finished) + 1
            finished.append(r['number'])
            if done % 100 == 0 and done < len(numbers):
                print('soak: %d of %d sessions, %d failed' % (done, len(numbers), len(failures)), flush=True)
            if r['problems']:
                failures.append(r)
                print('soak: session %d FAILED (%s)\n  %s' % (r['number'], ' '.join(r['opts']),
                                                              '\n  '.join(r['problems'])), flush=True)
    print('soak: %d sessions, %d failed' % (len(numbers), len(failures)))
    print('soak: faults drawn: ' + ', '.join('%s %d' % kv for kv in sorted(kinds.items())))
    print('soak: longest session %d took %.1f s, its bound %.1f s (%s)'
          % (longest['number'], longest['took'], longest['bound'], ' '.join(longest['opts']) or 'no faults'))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
