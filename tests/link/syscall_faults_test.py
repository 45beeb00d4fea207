"""Every system call the utility makes on the port, the lock files, the input
files and the trace, failed in turn at each step where it is made.

The utility runs with the fault shim preloaded (DZ_FAULTS names the call,
the path it works on, which of those calls fails and the error), against the
simulator where a device is needed. Each case checks that the fault was met,
the message that tells of it (once), that nothing is reported as done that
was not, that no lock file is left behind, that the run ends in time, and
the exit status."""
import copy
import os
import subprocess
import time

import pytest

LOCKS = '/var/lock'
PTY = '/dev/pts/'

CONNECT = b'connect 1\nx\n'
CONNECTED = b'\aConnected at 9600\n'
NOT_OPENED = b'\a\aError: could not open COM port COM1\n'
DOWNLOAD = b'configure station.cfg\nrules filters.rules\nconnect 1\ndownload\nx\n'
FIRMWARE = b'firmware 1 firmware.hex\ny\n\nx\n'
EIO = b'Input/output error'


def cannot_open(reason):
    return b'\a\aError: cannot open COM port COM1: COM1 ({pty}): ' + reason + b'\n'


def fatal_read(reason, code):
    return (b'\a\aError: could not read on COM port COM1: ' + reason + b'\n'
            b'Return code 26, system error code %d\n' % code)


def lock_warning(reason):
    return b'\a\aWarning: cannot make the lock file {lock}: ' + reason + b'\n'


class Case:
    """faults: the DZ_FAULTS rules; stdin and args: the run; sim: whether it
    runs against the simulator; out and err: texts each of which must appear
    exactly once on standard output or standard error ({pty} and {lock}
    stand for the simulator's device and its lock file); absent: texts that
    must not appear; status: the exit status; within: the seconds it may take."""

    def __init__(self, faults, stdin=CONNECT, args=(), sim=True, out=(), err=(), absent=(), status=0,
                 within=30):
        self.faults, self.stdin, self.args, self.sim = faults, stdin, list(args), sim
        self.out, self.err, self.absent, self.status, self.within = out, err, absent, status, within


class Runner:
    """Runs the utility of a case in a folder with the example files."""

    def __init__(self, exe, sim, shim, folder):
        self.exe, self.sim, self.shim, self.dir = exe, sim, shim, folder

    def run_case(self, case):
        for name in ('faults.log', 'sim.log', 'pid'):
            if os.path.exists(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))
        env = {k: v for k, v in os.environ.items() if not k.startswith('DIRIDUZEDE_COM')}
        # Only the utility gets the shim: the shell records its PID and
        # becomes it, under the simulator or on its own.
        inner = ['sh', '-c', 'echo $$ > pid; exec env "$@"', 'sh',
                 'LD_PRELOAD=' + self.shim, 'DZ_FAULTS=' + case.faults, 'DZ_FAULTS_LOG=faults.log',
                 'ASAN_OPTIONS=verify_asan_link_order=0:' + os.environ.get('ASAN_OPTIONS', ''),
                 self.exe] + case.args
        cmd = [self.sim, '--com', '1', '--fast', '--log', 'sim.log', '--'] + inner if case.sim else inner
        start = time.monotonic()
        r = subprocess.run(cmd, input=case.stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           cwd=self.dir, env=env, timeout=case.within + 30)
        took = time.monotonic() - start
        return r, took

    def check(self, case, **values):
        """Runs case, its faults' {names} filled with values, and checks it."""
        case.faults = case.faults.format(**values)
        r, took = self.run_case(case)
        where = 'case %s\nstdout:\n%r\nstderr:\n%r' % (case.faults, r.stdout, r.stderr)
        with open(os.path.join(self.dir, 'pid')) as f:
            pid = int(f.read())
        names = {b'{pty}': b'', b'{lock}': b''}
        if case.sim:
            with open(os.path.join(self.dir, 'sim.log'), 'rb') as f:
                first = f.readline()
            pty = first.split(b' on ')[1].strip()
            names = {b'{pty}': pty,
                     b'{lock}': (LOCKS + '/LCK..').encode() + pty[len(b'/dev/'):].replace(b'/', b'_')}

        def fill(text):
            for k, v in names.items():
                text = text.replace(k, v)
            return text

        assert os.path.exists(os.path.join(self.dir, 'faults.log')), 'the fault was not met: ' + where
        assert r.returncode == case.status, where
        assert took < case.within, where
        for text in case.out:
            assert r.stdout.count(fill(text)) == 1, '%r once\n%s' % (fill(text), where)
        for text in case.err:
            assert r.stderr.count(fill(text)) == 1, '%r once\n%s' % (fill(text), where)
        for text in case.absent:
            assert text not in r.stdout + r.stderr, where
        if case.sim:
            assert not os.path.lexists(fill(b'{lock}')), 'lock file left: ' + where
        assert not os.path.lexists('%s/LTMP.%d' % (LOCKS, pid)), 'lock file left: ' + where


@pytest.fixture
def runner(exe, sim, shim, work, copy_examples):
    return Runner(exe, sim, shim, copy_examples(work))


def faults_of(case):
    return case.faults


# Each call of the open and the set-up of the line.
PORT_OPEN_FAILED = (CONNECTED,)
PORT_OPEN = [
    Case('open@' + PTY + ':1:EIO', out=(cannot_open(EIO), NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('open@' + PTY + ':1:EBUSY', out=(cannot_open(b'Device or resource busy'), NOT_OPENED),
         absent=PORT_OPEN_FAILED),
    Case('fstat@' + PTY + ':1:EIO', out=(cannot_open(EIO), NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TCGETS2@' + PTY + ':1:EIO', out=(cannot_open(EIO), NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('flock@' + PTY + ':1:EIO', out=(cannot_open(EIO), NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TIOCEXCL@' + PTY + ':1:EIO', out=(cannot_open(EIO), NOT_OPENED), absent=PORT_OPEN_FAILED),
    # The two property queries, the reading of the line and its setting.
    Case('TCGETS2@' + PTY + ':2:EIO',
         out=(b'\a\aError: could not get comm properties for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TCGETS2@' + PTY + ':3:EIO',
         out=(b'\a\aError: could not get comm properties for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TCGETS2@' + PTY + ':4:EIO',
         out=(b'\a\aError: could not get the comm state for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TCGETS2@' + PTY + ':5:EIO',
         out=(b'\a\aError: could not set the comm state for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TCSETS2@' + PTY + ':1:EIO',
         out=(b'\a\aError: could not set the comm state for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    # DTR, then RTS.
    Case('TIOCMBIC@' + PTY + ':1:EIO',
         out=(b'\a\aError: could not set the comm state for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    Case('TIOCMBIC@' + PTY + ':2:EIO',
         out=(b'\a\aError: could not set the comm state for port COM1: Input/output error\n',
              NOT_OPENED), absent=PORT_OPEN_FAILED),
    # Discarding the buffers, and asking for the modem lines of a
    # device that may have none, are no steps that can fail the connect.
    Case('TIOCMGET@' + PTY + ':1:EIO', out=(CONNECTED,)),
    Case('TCFLSH@' + PTY + ':1:EIO', out=(CONNECTED,)),
    Case('TCFLSH@' + PTY + ':2:EIO', out=(CONNECTED,)),
]


@pytest.mark.parametrize('case', PORT_OPEN, ids=faults_of)
def test_port_open(runner, case):
    """Each call of the open and the set-up of the line."""
    runner.check(case)


PORT_EXCHANGE = [
    # A failed read ends the run.
    Case('read@' + PTY + ':1:EIO', err=(fatal_read(EIO, 5), b'abnormal program termination'),
         absent=(CONNECTED,), status=3),
    Case('poll@' + PTY + ':1:EIO', err=(fatal_read(EIO, 5),), absent=(CONNECTED,), status=3),
    Case('poll@' + PTY + ':3:ENOMEM', err=(fatal_read(b'Cannot allocate memory', 12),),
         absent=(CONNECTED,), status=3),
    # Interrupted for ever: every wait still ends at its time, the banner's after 20 s.
    Case('poll@' + PTY + ':1+:EINTR',
         out=(b'\n\a\aError: did not receive the Diriduzede prompt!\nExpected: Diriduzede\n',),
         absent=(CONNECTED,), within=28),
    Case('write@' + PTY + ':1:EIO',
         out=(b'\a\aError: wrote 0 of 1, got error on port COM1: Input/output error\n',
              b'\n\a\aError: wrote <ctrl>-c attention character, got error on port COM1\n'),
         absent=(CONNECTED,)),
    # A queue that never takes the byte: the write gives up at its time-out.
    Case('write@' + PTY + ':1+:EAGAIN',
         out=(b'\a\aError: wrote 0 of 1, got error on port COM1: Connection timed out\n',),
         absent=(CONNECTED,)),
    # A read or a write that the system asks to try again is tried again.
    Case('read@' + PTY + ':1:EAGAIN', out=(CONNECTED,)),
    Case('write@' + PTY + ':1:EINTR', out=(CONNECTED,)),
    # The close and the settings put back at it: nothing to report.
    Case('close@' + PTY + ':1:EIO', stdin=b'connect 1\ndisconnect\nx\n', out=(CONNECTED, b'Disconnected\n')),
    Case('TCSETS2@' + PTY + ':2:EIO', stdin=b'connect 1\ndisconnect\nx\n',
         out=(CONNECTED, b'Disconnected\n')),
]


@pytest.mark.parametrize('case', PORT_EXCHANGE, ids=faults_of)
def test_port_exchange(runner, case):
    """Reads, waits and writes on the open port, and its close."""
    runner.check(case)


DOWNLOAD_WRITES = [
    Case('write@' + PTY + ':2:EIO', stdin=DOWNLOAD,
         out=(b'\a\aError: wrote 0 of 10, got error on port COM1: Input/output error\n',
              b'\a\aError: wrote Download command, got error on port COM1\n'),
         absent=(b'succeeded',)),
    Case('write@' + PTY + ':3:EIO', stdin=DOWNLOAD,
         out=(b'\a\aError: wrote 0 of 21, got error on port COM1: Input/output error\n',
              b'\a\aError: writing Configuration command failed: ', b'Disconnected\n'),
         absent=(b'succeeded',)),
    Case('write@' + PTY + ':4:ENOSPC', stdin=DOWNLOAD,
         out=(b'\a\aError: wrote 0 of 64, got error on port COM1: No space left on device\n',
              b'\a\aError: writing Configuration file failed: ', b'Disconnected\n'),
         absent=(b'succeeded',)),
]


@pytest.mark.parametrize('case', DOWNLOAD_WRITES, ids=faults_of)
def test_download(runner, case):
    """The writes of the download: its command, then its first packet."""
    runner.check(case)


LOCK_FILES = [
    Case('open@LTMP:1:EROFS', out=(lock_warning(b'Read-only file system'), CONNECTED)),
    Case('open@LTMP:1:ENOSPC', out=(lock_warning(b'No space left on device'), CONNECTED)),
    Case('write@LTMP:1:ENOSPC', out=(lock_warning(b'No space left on device'), CONNECTED)),
    Case('close@LTMP:1:EIO', out=(lock_warning(EIO), CONNECTED)),
    Case('link@LCK..:1:EIO', out=(lock_warning(EIO), CONNECTED)),
    Case('open@LTMP:1:EACCES', out=(CONNECTED,), absent=(b'Warning',)),
    Case('open@LTMP:1:ENOENT', out=(CONNECTED,), absent=(b'Warning',)),
    # An unreadable lock file names no live holder.
    Case('open@LCK..:1:EIO', out=(CONNECTED,), absent=(b'Warning',)),
]


@pytest.mark.parametrize('case', LOCK_FILES, ids=faults_of)
def test_lock_files(runner, case):
    """A lock file that cannot be made is worth a warning, unless /var/lock
    is not there or not ours to write; the port is used all the same."""
    if not os.access(LOCKS, os.W_OK):
        pytest.skip('%s is not writable' % LOCKS)
    runner.check(case)


CANNOT_OPEN = b'\a\aError: cannot open %s\n'
INPUT_FILES = [
    Case('open@station.cfg:1:EIO', stdin=b'configure station.cfg\nx\n', sim=False,
         out=(CANNOT_OPEN % b'station.cfg',), absent=(b'processed',)),
    Case('fstat@station.cfg:1:EIO', stdin=b'configure station.cfg\nx\n', sim=False,
         out=(CANNOT_OPEN % b'station.cfg',), absent=(b'processed',)),
    Case('fdopen@station.cfg:1:ENOMEM', stdin=b'configure station.cfg\nx\n', sim=False,
         out=(CANNOT_OPEN % b'station.cfg',), absent=(b'processed',)),
    # Each file is taken whole in one go: a read that fails leaves every line
    # read before it, and the failure is met after them.
    Case('ferror@station.cfg:1:EIO', stdin=b'configure station.cfg\nx\n', sim=False,
         out=(b'\a\aError: line 56: cannot read station.cfg: Input/output error\n',),
         absent=(b'processed',)),
    # The checks write to a pipe: no bells, and each error named again.
    Case('ferror@station.cfg:1:EIO', args=['--check-config', 'station.cfg'], stdin=b'', sim=False,
         out=(b'Error: line 56: cannot read station.cfg: Input/output error\n',
              b'station.cfg:56: error: cannot read station.cfg: Input/output error\n'),
         absent=(b'processed', b'\a'), status=2),
    Case('open@filters.rules:1:EIO', stdin=b'rules filters.rules\nx\n', sim=False,
         out=(CANNOT_OPEN % b'filters.rules',), absent=(b'processed',)),
    Case('fdopen@filters.rules:1:ENOMEM', args=['--check-rules', 'filters.rules'], stdin=b'', sim=False,
         out=(b'Error: cannot open filters.rules\nreason: Cannot allocate memory\n',
              b'filters.rules: error: cannot open filters.rules\n'),
         absent=(b'processed', b'\a'), status=2),
    Case('ferror@filters.rules:1:EIO', args=['--check-rules', 'filters.rules'], stdin=b'', sim=False,
         out=(b'Error: filters.rules[38]: read error: Input/output error\n',
              b'filters.rules:38: error: read error: Input/output error\n'),
         absent=(b'processed', b'\a'), status=2),
    Case('open@firmware.hex:1:EIO', args=['--check-firmware', 'firmware.hex'], stdin=b'', sim=False,
         out=(b'Error: cannot open firmware.hex\nreason: Input/output error\n',
              b'firmware.hex: error: cannot open firmware.hex\n'),
         absent=(b'records', b'\a'), status=2),
    Case('ferror@firmware.hex:1:EIO', args=['--check-firmware', 'firmware.hex'], stdin=b'', sim=False,
         out=(b'Error: cannot read the Firmware file after line 108: Input/output error\n',
              b'firmware.hex: error: cannot read the Firmware file after line 108: Input/output error\n'),
         absent=(b'records', b'\a'), status=2),
]


@pytest.mark.parametrize('case', INPUT_FILES, ids=faults_of)
def test_input_files(runner, case):
    """The open and the reading of each reader's file, at the prompt and
    from the command line."""
    runner.check(case)


# Files that read without error and draw one warning each, in their reading's
# words and then the warning's.
READ_ONCE_FILES = {
    'w.cfg': (b'call ab1\nssid 012\n',
              b'Configuration items processed 2\nw.cfg:2: warning: "012" reads as 10'),
    'w.rules': (b'pass src ABC\npass src ABC\n',
                b'Rules processed 2, implicit 0\nw.rules:2: warning: this rule repeats the rule of line 1\n'),
    'w.hex': (b':020000040000FA\n:0400000001020304F2\n',
              b'Firmware file w.hex: 2 records\nw.hex:2: warning: no end-of-file record'),
}


@pytest.mark.parametrize('args', [
    ['--check-config', 'w.cfg'],
    ['--check-rules', 'w.rules'],
    ['--check-firmware', 'w.hex'],
    ['--check-config', 'w.cfg', '--check-rules', 'w.rules', '--check-firmware', 'w.hex'],
    ['--yes', '-c', 'configure w.cfg'],
    ['--yes', '-c', 'rules w.rules'],
], ids=' '.join)
def test_each_file_is_opened_once(runner, args):
    """The reading and the look for warnings take the same bytes: every open
    after the first of each file fails, and no run meets that failure, yet
    each still reads its file and warns of what it read."""
    for name, (text, _) in READ_ONCE_FILES.items():
        with open(os.path.join(runner.dir, name), 'wb') as f:
            f.write(text)
    named = [name for name in READ_ONCE_FILES if any(name in a for a in args)]
    case = Case(';'.join('open@%s:2+:ENOENT' % name for name in named), args=args, stdin=b'', sim=False)
    r, _ = runner.run_case(case)
    where = 'stdout:\n%r\nstderr:\n%r' % (r.stdout, r.stderr)
    assert not os.path.exists(os.path.join(runner.dir, 'faults.log')), 'a file opened twice: ' + where
    assert r.returncode == 0, where
    for name in named:
        assert r.stdout.count(READ_ONCE_FILES[name][1]) == 1, where
        assert r.stdout.count(name.encode() + b': 1 warning\n') == 1, where
    assert b'rror' not in r.stdout + r.stderr, where


# {after_3}: the read of line 4 when the file is sent, the check having taken
# the whole file in one read.
FIRMWARE_CALLS = [
    Case('open@firmware.hex:1:EIO', stdin=FIRMWARE, out=(b'\a\aError: cannot open firmware.hex\n',),
         absent=(b'succeeded',)),
    Case('fseek@firmware.hex:1:EIO', stdin=FIRMWARE,
         out=(b'\n\a\aError: cannot rewind the Firmware file: Input/output error\n', b'Disconnected\n'),
         absent=(b'succeeded',)),
    Case('ferror@firmware.hex:{after_3}:EIO', stdin=FIRMWARE,
         out=(b'\n\a\aError: cannot read the Firmware file after line 3: Input/output error\n',
              b'Disconnected\n'),
         absent=(b'succeeded',)),
    Case('open@' + PTY + ':1:EIO', stdin=FIRMWARE, out=(cannot_open(EIO), NOT_OPENED),
         absent=(b'succeeded',)),
    Case('write@' + PTY + ':1:EIO', stdin=FIRMWARE,
         out=(b'\n\a\aError: wrote FIRMSYNC sync character, got error on port COM1\n',),
         absent=(b'succeeded',)),
    Case('read@' + PTY + ':2:EIO', stdin=FIRMWARE, err=(fatal_read(EIO, 5),), absent=(b'succeeded',),
         status=3),
]


@pytest.mark.parametrize('case', FIRMWARE_CALLS, ids=faults_of)
def test_firmware(runner, examples, case):
    """The firmware update's file and port calls."""
    with open(os.path.join(examples, 'firmware.hex'), 'rb') as f:
        size = len(f.read())
    # The check takes the file whole (one test of the stream's error for each
    # 64 KiB, and one more at its end); the sending reads it again.
    sending = size // 65536 + 2
    runner.check(copy.copy(case), after_3=sending + 3)


TRACE_OPEN = [
    Case('open@line.txt:1:ENOSPC', args=['--trace', 'line.txt'], stdin=b'x\n', sim=False,
         err=(b'diriduzede: cannot write the trace line.txt: No space left on device\n',), status=2),
    Case('fdopen@line.txt:1:ENOMEM', args=['--trace', 'line.txt'], stdin=b'x\n', sim=False,
         err=(b'diriduzede: cannot write the trace line.txt: Cannot allocate memory\n',), status=2),
    # A disk that is full from the first line on.
    Case('ferror@line.txt:1:ENOSPC', args=['--trace', 'line.txt'],
         err=(b'diriduzede: cannot write the trace line.txt: No space left on device; tracing stopped\n',),
         out=(CONNECTED,), status=2),
]


@pytest.mark.parametrize('case', TRACE_OPEN, ids=faults_of)
def test_trace(runner, case):
    """A trace file that does not open, or cannot be written."""
    runner.check(case)


def test_listing(exe, shim, work):
    """--list-ports with devices whose look fails oddly: a folder, a loop
    of links, and a device that is busy at its open (another program's
    TIOCEXCL for a user who is not root)."""
    folder = os.path.join(work, 'folder')
    os.mkdir(folder)
    loop = os.path.join(work, 'loop')
    os.symlink(loop + '2', loop)
    os.symlink(loop, loop + '2')
    master, slave = os.openpty()
    try:
        pty = os.ttyname(slave)
        env = {k: v for k, v in os.environ.items() if not k.startswith('DIRIDUZEDE_COM')}
        env.update(DIRIDUZEDE_COM5=folder, DIRIDUZEDE_COM6=loop, DIRIDUZEDE_COM7=pty,
                   LD_PRELOAD=shim, DZ_FAULTS='open@%s:1:EBUSY' % pty,
                   ASAN_OPTIONS='verify_asan_link_order=0:' + os.environ.get('ASAN_OPTIONS', ''))
        r = subprocess.run([exe, '--list-ports'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           cwd=work, env=env, timeout=30)
    finally:
        os.close(master)
        os.close(slave)
    assert (r.returncode, r.stderr) == (0, b'')
    assert r.stdout.decode().split('\n')[4:7] == [
        'COM5   error       %s (set by DIRIDUZEDE_COM5): Is a directory' % folder,
        'COM6   error       %s (set by DIRIDUZEDE_COM6): Too many levels of symbolic links' % loop,
        'COM7   busy        %s (set by DIRIDUZEDE_COM7)' % pty,
    ]
