"""The ports from the operator's side, on Linux: --list-ports against ptys
this test makes, the open's messages for a device that is missing or that
the user may not open (run as nobody when the tests run as root), and the
UUCP lock files of a live and of a stale holder."""
import grp
import os
import select
import shutil
import subprocess
import tempfile
import time

import pytest

LOCKS = '/var/lock'


def lock_of(pty):
    """The lock file of /dev/pts/N."""
    return os.path.join(LOCKS, 'LCK..' + pty[len('/dev/'):].replace('/', '_'))


def write_lock(path, pid):
    with open(path, 'w') as f:
        f.write('%10d\n' % pid)


def gone_pid():
    """The PID of a process that has ended."""
    p = subprocess.Popen(['true'])
    p.wait()
    return p.pid


def as_nobody():
    """The command prefix that runs a program as nobody, or None when the
    tests do not run as root."""
    if os.geteuid() != 0:
        return None
    return ['setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups']


class Ports:
    """A folder that nobody may enter too (the pytest folders are the
    runner's alone), the ptys, lock files and processes a test makes, and
    an environment without the tests' own COM ports."""

    def __init__(self, exe, simulator):
        self.exe, self.simulator = exe, simulator
        self.dir = tempfile.mkdtemp(prefix='dz-ports-')
        os.chmod(self.dir, 0o755)
        self.fds = []
        self.locks = []
        self.procs = []
        self.env = {k: v for k, v in os.environ.items() if not k.startswith('DIRIDUZEDE_COM')}

    def close(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
                p.wait()
            for f in (p.stdin, p.stdout, p.stderr):
                if f:
                    f.close()
        for fd in self.fds:
            os.close(fd)
        for path in self.locks:
            if os.path.lexists(path):
                os.remove(path)
        shutil.rmtree(self.dir)

    def pty(self):
        master, slave = os.openpty()
        self.fds += [master, slave]
        path = os.ttyname(slave)
        self.locks.append(lock_of(path))
        return path

    def locks_here(self):
        return os.access(LOCKS, os.W_OK)

    def run_exe(self, args, stdin=b'', prefix=None):
        exe = self.exe
        if prefix:
            # A copy nobody can reach: the build may lie in a folder only root may enter.
            exe = os.path.join(self.dir, 'diriduzede')
            if not os.path.exists(exe):
                shutil.copy(self.exe, exe)
                os.chmod(exe, 0o755)
        return subprocess.run((prefix or []) + [exe] + args, input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, cwd=self.dir, env=self.env, timeout=60)

    def listing(self, prefix=None):
        r = self.run_exe(['--list-ports'], prefix=prefix)
        assert (r.returncode, r.stderr) == (0, b'')
        return r.stdout.decode().split('\n')

    def deny_access(self, pty):
        """Makes pty a device of the dialout group that the runner may not
        open; returns the command prefix of that runner."""
        prefix = as_nobody()
        if prefix is None:
            os.chmod(pty, 0)
            return []
        os.chown(pty, 0, grp.getgrnam('dialout').gr_gid)
        os.chmod(pty, 0o660)
        return prefix

    def start_sim(self):
        """The simulator on its own; returns its pty's path."""
        _, path = self.simulator('--fast', '--log', os.path.join(self.dir, 'sim.log'), stderr=None)
        self.locks.append(lock_of(path))
        return path

    def read_until(self, proc, text, seconds=30):
        out = b''
        deadline = time.monotonic() + seconds
        while text not in out and time.monotonic() < deadline:
            if select.select([proc.stdout], [], [], 1)[0]:
                chunk = os.read(proc.stdout.fileno(), 4096)
                if not chunk:
                    break
                out += chunk
        assert text in out
        return out


@pytest.fixture
def ports(exe, simulator):
    p = Ports(exe, simulator)
    yield p
    p.close()


def test_listing_shows_each_port_by_its_variable(ports):
    free, held = ports.pty(), ports.pty()
    link = os.path.join(ports.dir, 'adapter')
    os.symlink(free, link)
    ports.env.update(DIRIDUZEDE_COM5=link, DIRIDUZEDE_COM6=held,
                     DIRIDUZEDE_COM7='/nonexistent/ttyUSB9', DIRIDUZEDE_COM8='/dev/null')
    expected = [
        'COM5   free        %s -> %s (set by DIRIDUZEDE_COM5)' % (link, free),
        'COM6   free        %s (set by DIRIDUZEDE_COM6)' % held,
        'COM7   missing     /nonexistent/ttyUSB9 (set by DIRIDUZEDE_COM7)',
        'COM8   not a tty   /dev/null (set by DIRIDUZEDE_COM8)',
    ]
    lines = ports.listing()
    assert lines[4:8] == expected
    assert [line.split()[0] for line in lines[:20]] == ['COM%d' % n for n in range(1, 21)]
    assert lines[8].startswith('COM9 ') and lines[8].endswith(' /dev/ttyS8'), lines[8]
    assert lines[20] == ''
    assert lines[21].startswith('Other serial devices:'), lines[21]

    # A live program's lock makes the port busy, with its PID.
    if ports.locks_here():
        write_lock(lock_of(held), os.getpid())
        expected[1] = 'COM6   busy        %s (set by DIRIDUZEDE_COM6), held by PID %d' % (held, os.getpid())
        assert ports.listing()[4:8] == expected


def test_listing_as_a_user_without_access(ports):
    pty = ports.pty()
    ports.env['DIRIDUZEDE_COM5'] = pty
    prefix = ports.deny_access(pty)
    assert ports.listing(prefix)[4] == \
        'COM5   no access   %s (set by DIRIDUZEDE_COM5) (is your user in the dialout group?)' % pty


def test_connect_names_the_device_and_the_cure(ports):
    pty = ports.pty()
    ports.env.update(DIRIDUZEDE_COM5=pty, DIRIDUZEDE_COM3='/nonexistent/ttyUSB0')
    prefix = ports.deny_access(pty)
    group = 'dialout' if prefix else grp.getgrgid(os.stat(pty).st_gid).gr_name
    start = time.monotonic()
    r = ports.run_exe([], b'connect 3\nconnect 5\nx\n', prefix)
    assert time.monotonic() - start < 5  # at once, not after the 20 s of a connect
    assert r.returncode == 0
    assert r.stdout.split(b'Command> ')[1:] == [
        b'Connecting at 9600...\n'
        b'\a\aError: cannot open COM port COM3: COM3 (/nonexistent/ttyUSB0): No such file or directory\n'
        b'\a\aError: could not open COM port COM3\n',
        b'Connecting at 9600...\n'
        b'\a\aError: cannot open COM port COM5: COM5 (' + pty.encode() +
        b'): Permission denied (is your user in the ' + group.encode() + b' group?)\n'
        b'\a\aError: could not open COM port COM5\n',
        b'']


def test_live_lock_refuses_the_port(ports):
    if not ports.locks_here():
        pytest.skip('%s is not writable' % LOCKS)
    pty = ports.pty()
    ports.env['DIRIDUZEDE_COM5'] = pty
    holder = subprocess.Popen(['sleep', '60'])
    ports.procs.append(holder)
    write_lock(lock_of(pty), holder.pid)
    r = ports.run_exe([], b'connect 5\nx\n')
    assert r.stdout.split(b'Command> ')[1] == (
        b'Connecting at 9600...\n'
        b'\a\aError: cannot open COM port COM5: COM5 (%s): in use by PID %d (sleep), '
        b'lock file %s\n'
        b'\a\aError: could not open COM port COM5\n'
        % (pty.encode(), holder.pid, lock_of(pty).encode()))
    with open(lock_of(pty)) as f:
        assert f.read() == '%10d\n' % holder.pid  # not the utility's to touch


def test_stale_lock_is_taken_over_and_removed_at_exit(ports):
    if not ports.locks_here():
        pytest.skip('%s is not writable' % LOCKS)
    pty = ports.start_sim()
    lock = lock_of(pty)
    write_lock(lock, gone_pid())
    ports.env['DIRIDUZEDE_COM1'] = pty
    exe = subprocess.Popen([ports.exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           cwd=ports.dir, env=ports.env)
    ports.procs.append(exe)
    exe.stdin.write(b'connect 1\n')
    exe.stdin.flush()
    ports.read_until(exe, b'Connected at 9600\n')
    with open(lock) as f:
        assert f.read() == '%10d\n' % exe.pid
    # Ending with the port still open removes the lock too.
    exe.stdin.write(b'x\n')
    exe.stdin.flush()
    assert exe.wait(timeout=30) == 0
    assert not os.path.lexists(lock)

