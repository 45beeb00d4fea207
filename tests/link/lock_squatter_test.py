#!/usr/bin/python3
"""Something that is no lock file at the lock file's name: the lock folder is
everyone's to write, so a FIFO, a folder or a symbolic link may stand there.
The utility must neither wait on it nor remove it: it warns, naming the file,
and uses the port under its exclusive open alone; the listing does not wait
on it either.

The fault shim's DZ_LOCK_DIR puts the lock files in a folder of the test's
own, so the system's /var/lock is not touched.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import re
import shutil
import stat
import subprocess
import tempfile
import time

import pytest

from dztest.cases import case
from dztest.programs import start_sim, stop_sim

EXE = SIM = SHIM = None


@pytest.fixture(autouse=True)
def programs(exe, sim, shim):
    global EXE, SIM, SHIM
    EXE, SIM, SHIM = exe, sim, shim


class TestLockSquatters:
    def setup_method(self):
        self.work = tempfile.mkdtemp(prefix='dz-locks-')
        self.locks = os.path.join(self.work, 'locks')
        os.mkdir(self.locks)
        self.sim, self.pty = start_sim(SIM, ['--fast'], cwd=self.work)
        self.lock = os.path.join(self.locks, 'LCK..' + self.pty[len('/dev/'):].replace('/', '_'))

    def teardown_method(self):
        stop_sim(self.sim)
        shutil.rmtree(self.work, ignore_errors=True)

    def run_utility(self, args, stdin):
        env = dict(os.environ, LD_PRELOAD=SHIM, DZ_FAULTS='', DZ_LOCK_DIR=self.locks, DIRIDUZEDE_COM1=self.pty,
                   ASAN_OPTIONS='verify_asan_link_order=0:' + os.environ.get('ASAN_OPTIONS', ''))
        start = time.monotonic()
        run = subprocess.run([EXE] + args, input=stdin, cwd=self.work, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30)
        return run, time.monotonic() - start

    def test_connect_warns_and_goes_on(self):
        target = os.path.join(self.work, 'target')
        # (what, how it is made, how it is known again afterwards)
        cases = [
            ('a FIFO', lambda: os.mkfifo(self.lock), lambda st: stat.S_ISFIFO(st.st_mode)),
            ('a folder', lambda: os.mkdir(self.lock), lambda st: stat.S_ISDIR(st.st_mode)),
            ('a symbolic link', lambda: os.symlink(target, self.lock), lambda st: stat.S_ISLNK(st.st_mode)),
        ]
        warning = ('\a\aWarning: cannot read the lock file /var/lock/%s: not a regular file\n'
                   % os.path.basename(self.lock)).encode()
        for what, make, same in cases:
            with case(what):
                with open(target, 'w') as f:
                    f.write('%10d\n' % os.getpid())
                make()
                try:
                    run, took = self.run_utility(['--trace', 'line.txt'], b'connect 1\ndisconnect\nx\n')
                    where = 'stdout %r\nstderr %r' % (run.stdout, run.stderr)
                    assert run.stdout.count(warning) == 1, where
                    assert b'\aConnected at 9600\n' in run.stdout, where
                    assert b'Disconnected\n' in run.stdout, where
                    assert (run.returncode, run.stderr) == (0, b''), where
                    assert took < 15, where
                    # Left as it was, and no lock file of ours anywhere.
                    assert same(os.lstat(self.lock)), what
                    assert os.listdir(self.locks) == [os.path.basename(self.lock)]
                    with open(target) as f:
                        assert f.read() == ('%10d\n' % os.getpid())
                    # The trace tells of it where the port opened.
                    with open(os.path.join(self.work, 'line.txt'), 'rb') as f:
                        assert (b' COM1 warning: ' + warning[len('\a\aWarning: '):]) in f.read()
                finally:
                    if os.path.isdir(self.lock) and not os.path.islink(self.lock):
                        os.rmdir(self.lock)
                    else:
                        os.remove(self.lock)

    def test_listing_does_not_wait_on_a_fifo(self):
        os.mkfifo(self.lock)
        run, took = self.run_utility(['--list-ports'], b'')
        assert run.returncode == 0, run.stderr
        assert re.search(rb'COM1 +free +' + self.pty.encode() + rb' \(set by DIRIDUZEDE_COM1\)\n', run.stdout)
        assert took < 15
        assert stat.S_ISFIFO(os.lstat(self.lock).st_mode)
