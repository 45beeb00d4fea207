"""--trace when the trace cannot be written: the first failed write is told
once on standard error with the file and the reason, tracing stops, the
session goes on, and the run ends with status 2. Opening the trace never
waits, a trace file another run is writing is refused untouched, and so are
a symbolic link and anything that is neither a regular file nor a FIFO."""
import os
import select
import subprocess
import time

import pytest

from dztest.programs import start_sim, stop_sim

SESSION = b'configure station.cfg\nrules filters.rules\nconnect 1\ndownload\nx\n'


def read_until(proc, text, timeout=30):
    out = b''
    deadline = time.monotonic() + timeout
    fd = proc.stdout.fileno()
    while text not in out:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        out += chunk
    return out


@pytest.fixture
def folder(work, copy_examples):
    return copy_examples(work, 'station.cfg', 'filters.rules')


def session(sim, folder, command):
    return subprocess.run([sim, '--fast', '--com', '1', '--save-dir', 'saved', '--'] + command,
                          input=SESSION, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)


def assert_downloaded(folder, run):
    assert b'Downloading Rules succeeded\n' in run.stdout
    for name in ('conf.bin', 'rules.bin'):
        assert os.path.exists(os.path.join(folder, 'saved', name)), name


# (what, how the utility is started, the message's end)
FAILED_WRITES = [
    # A disk that fills once the trace holds 512 bytes.
    ('a file that cannot grow', ['/bin/sh', '-c', 'trap "" XFSZ; ulimit -f 1; exec "$0" "$@"', '{exe}',
                                 '--trace', 'line.txt'],
     b'diriduzede: cannot write the trace line.txt: File too large; tracing stopped\n'),
]


@pytest.mark.parametrize('what, command, message', FAILED_WRITES, ids=[c[0] for c in FAILED_WRITES])
def test_failed_writes_are_told_once_and_the_session_goes_on(exe, sim, folder, what, command, message):
    run = session(sim, folder, [exe if word == '{exe}' else word for word in command])
    # In a coverage build the counters meet the file size limit too.
    err = b''.join(line for line in run.stderr.splitlines(keepends=True)
                   if not line.startswith(b'libgcov profiling error:'))
    assert err == message
    assert run.returncode == 2
    assert_downloaded(folder, run)
    if 'line.txt' in command:
        # The trace holds what went out before the disk was full, and no more.
        with open(os.path.join(folder, 'line.txt'), 'rb') as f:
            trace = f.read()
        assert len(trace) == 512
        assert b' COM1 open' in trace


def test_a_fifo_whose_reader_goes_away(exe, sim, folder):
    # The trace's broken pipe is one of its failures; the session goes on.
    fifo = os.path.join(folder, 'pipe')
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    proc = subprocess.Popen([sim, '--fast', '--com', '1', '--save-dir', 'saved', '--', exe, '--trace', 'pipe'],
                            cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        proc.stdin.write(b'connect 1\n')
        proc.stdin.flush()
        out = read_until(proc, b'Connected at 9600\nCommand> ')
        assert b'Connected at 9600\n' in out
        assert b' COM1 open' in os.read(reader, 65536)
        os.close(reader)
        reader = None
        rest, err = proc.communicate(SESSION[:SESSION.index(b'connect')] + SESSION[SESSION.index(b'download'):],
                                     timeout=60)
    finally:
        if reader is not None:
            os.close(reader)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert err == b'diriduzede: cannot write the trace pipe: Broken pipe; tracing stopped\n'
    assert proc.returncode == 2
    assert b'interrupted' not in out + rest
    assert_downloaded(folder, subprocess.CompletedProcess([], 2, out + rest, err))


# (the name given, the end of the message); {pty} is the port's own device,
# where the trace would go to the device.
NOT_WRITTEN = [
    ('link.txt', b'a symbolic link (name the file itself)'),
    ('null.txt', b'a symbolic link (name the file itself)'),
    ('/dev/full', b'not a regular file or a FIFO'),
    ('folder', b'not a regular file or a FIFO'),
    ('{pty}', b'not a regular file or a FIFO'),
]


def test_only_a_file_or_a_fifo_is_written(exe, sim, folder):
    target = os.path.join(folder, 'target.txt')
    with open(target, 'wb') as f:
        f.write(b'kept\n')
    os.symlink(target, os.path.join(folder, 'link.txt'))
    os.symlink('/dev/null', os.path.join(folder, 'null.txt'))
    os.mkdir(os.path.join(folder, 'folder'))
    simulator, pty = start_sim(sim, ['--fast', '--log', 'sim.log'], cwd=folder)
    try:
        for name, reason in NOT_WRITTEN:
            name = name.replace('{pty}', pty)
            run = subprocess.run([exe, '--trace', name], input=b'connect 1\nx\n', cwd=folder,
                                 env=dict(os.environ, DIRIDUZEDE_COM1=pty), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=30)
            assert run.stderr == b'diriduzede: cannot write the trace %s: %s\n' % (name.encode(), reason), name
            assert (run.returncode, run.stdout) == (2, b''), name
    finally:
        stop_sim(simulator)
    with open(target, 'rb') as f:
        assert f.read() == b'kept\n'
    # Nothing reached the device: it never saw its port opened.
    with open(os.path.join(folder, 'sim.log'), 'rb') as f:
        assert b'open' not in f.read().split(b'\n', 1)[1]


def test_a_fifo_that_nothing_reads_fails_at_once(exe, folder):
    os.mkfifo(os.path.join(folder, 'pipe'))
    start = time.monotonic()
    run = subprocess.run([exe, '--trace', 'pipe'], input=b'x\n', cwd=folder, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=30)
    assert time.monotonic() - start < 5
    assert run.stderr == (b'diriduzede: cannot write the trace pipe: No such device or address'
                          b' (a FIFO that nothing reads)\n')
    assert (run.returncode, run.stdout) == (2, b'')


def test_a_trace_another_run_writes_is_refused_untouched(exe, sim, folder):
    first = subprocess.Popen([sim, '--fast', '--com', '1', '--', exe, '--trace', 'line.txt'], cwd=folder,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        first.stdin.write(b'connect 1\n')
        first.stdin.flush()
        out = read_until(first, b'Connected at 9600\nCommand> ')
        assert b'Connected at 9600\nCommand> ' in out
        with open(os.path.join(folder, 'line.txt'), 'rb') as f:
            before = f.read()
        assert b' COM1 open' in before

        second = subprocess.run([exe, '--trace', 'line.txt'], input=b'x\n', cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        assert second.stderr == b'diriduzede: the trace line.txt is being written by another run\n'
        assert (second.returncode, second.stdout) == (2, b'')
        with open(os.path.join(folder, 'line.txt'), 'rb') as f:
            assert f.read() == before

        first.stdin.write(b'disconnect\nx\n')
        first.stdin.close()
        first.stdout.read()
        assert first.wait(timeout=30) == 0
        assert first.stderr.read() == b''
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        first.stdout.close()
        first.stderr.close()
    # The first run's trace goes on whole to its close.
    with open(os.path.join(folder, 'line.txt'), 'rb') as f:
        after = f.read()
    assert after.startswith(before)
    assert b' COM1 close' in after[len(before):]
    # Once that run has ended, the file is free again.
    third = subprocess.run([exe, '--trace', 'line.txt'], input=b'x\n', cwd=folder,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    assert (third.returncode, third.stderr) == (0, b'')
