#!/usr/bin/python3
"""--trace when the trace cannot be written: the first failed write is told
once on standard error with the file and the reason, tracing stops, the
session goes on, and the run ends with status 2. Opening the trace never
waits, a trace file another run is writing is refused untouched, and so are
a symbolic link and anything that is neither a regular file nor a FIFO.

Usage: trace_faults_test.py UTILITY SIMULATOR EXAMPLES [unittest arguments]
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from dztest.programs import start_sim, stop_sim

EXE = SIM = EXAMPLES = None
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


class TraceFaults(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='dz-trace-')
        for name in ('station.cfg', 'filters.rules'):
            shutil.copy(os.path.join(EXAMPLES, name), self.work)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def session(self, command):
        return subprocess.run([SIM, '--fast', '--com', '1', '--save-dir', 'saved', '--'] + command,
                              input=SESSION, cwd=self.work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=120)

    def assert_downloaded(self, run):
        self.assertIn(b'Downloading Rules succeeded\n', run.stdout)
        for name in ('conf.bin', 'rules.bin'):
            self.assertTrue(os.path.exists(os.path.join(self.work, 'saved', name)), name)

    def test_failed_writes_are_told_once_and_the_session_goes_on(self):
        # (what, how the utility is started, the message's end)
        cases = [
            # A disk that fills once the trace holds 512 bytes.
            ('a file that cannot grow', ['/bin/sh', '-c', 'trap "" XFSZ; ulimit -f 1; exec "$0" "$@"', EXE,
                                         '--trace', 'line.txt'],
             b'diriduzede: cannot write the trace line.txt: File too large; tracing stopped\n'),
        ]
        for what, command, message in cases:
            with self.subTest(what):
                run = self.session(command)
                # In a coverage build the counters meet the file size limit too.
                err = b''.join(line for line in run.stderr.splitlines(keepends=True)
                               if not line.startswith(b'libgcov profiling error:'))
                self.assertEqual(err, message)
                self.assertEqual(run.returncode, 2)
                self.assert_downloaded(run)
        # The trace holds what went out before the disk was full, and no more.
        with open(os.path.join(self.work, 'line.txt'), 'rb') as f:
            trace = f.read()
        self.assertEqual(len(trace), 512)
        self.assertIn(b' COM1 open', trace)

    def test_a_fifo_whose_reader_goes_away(self):
        # The trace's broken pipe is one of its failures; the session goes on.
        fifo = os.path.join(self.work, 'pipe')
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        proc = subprocess.Popen([SIM, '--fast', '--com', '1', '--save-dir', 'saved', '--', EXE, '--trace', 'pipe'],
                                cwd=self.work, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            proc.stdin.write(b'connect 1\n')
            proc.stdin.flush()
            out = read_until(proc, b'Connected at 9600\nCommand> ')
            self.assertIn(b'Connected at 9600\n', out)
            self.assertIn(b' COM1 open', os.read(reader, 65536))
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
        self.assertEqual(err, b'diriduzede: cannot write the trace pipe: Broken pipe; tracing stopped\n')
        self.assertEqual(proc.returncode, 2)
        self.assertNotIn(b'interrupted', out + rest)
        self.assert_downloaded(subprocess.CompletedProcess([], 2, out + rest, err))

    def test_only_a_file_or_a_fifo_is_written(self):
        target = os.path.join(self.work, 'target.txt')
        with open(target, 'wb') as f:
            f.write(b'kept\n')
        os.symlink(target, os.path.join(self.work, 'link.txt'))
        os.symlink('/dev/null', os.path.join(self.work, 'null.txt'))
        os.mkdir(os.path.join(self.work, 'folder'))
        sim, pty = start_sim(SIM, ['--fast', '--log', 'sim.log'], cwd=self.work)
        try:
            # (the name given, the end of the message)
            cases = [
                ('link.txt', b'a symbolic link (name the file itself)'),
                ('null.txt', b'a symbolic link (name the file itself)'),
                ('/dev/full', b'not a regular file or a FIFO'),
                ('folder', b'not a regular file or a FIFO'),
                # The port's own device: the trace would go to the device.
                (pty, b'not a regular file or a FIFO'),
            ]
            for name, reason in cases:
                with self.subTest(name):
                    run = subprocess.run([EXE, '--trace', name], input=b'connect 1\nx\n', cwd=self.work,
                                         env=dict(os.environ, DIRIDUZEDE_COM1=pty), stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, timeout=30)
                    self.assertEqual(run.stderr, b'diriduzede: cannot write the trace %s: %s\n'
                                     % (name.encode(), reason))
                    self.assertEqual((run.returncode, run.stdout), (2, b''))
        finally:
            stop_sim(sim)
        with open(target, 'rb') as f:
            self.assertEqual(f.read(), b'kept\n')
        # Nothing reached the device: it never saw its port opened.
        with open(os.path.join(self.work, 'sim.log'), 'rb') as f:
            self.assertNotIn(b'open', f.read().split(b'\n', 1)[1])

    def test_a_fifo_that_nothing_reads_fails_at_once(self):
        os.mkfifo(os.path.join(self.work, 'pipe'))
        start = time.monotonic()
        run = subprocess.run([EXE, '--trace', 'pipe'], input=b'x\n', cwd=self.work, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30)
        self.assertLess(time.monotonic() - start, 5)
        self.assertEqual(run.stderr, b'diriduzede: cannot write the trace pipe: No such device or address'
                                     b' (a FIFO that nothing reads)\n')
        self.assertEqual((run.returncode, run.stdout), (2, b''))

    def test_a_trace_another_run_writes_is_refused_untouched(self):
        first = subprocess.Popen([SIM, '--fast', '--com', '1', '--', EXE, '--trace', 'line.txt'], cwd=self.work,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            first.stdin.write(b'connect 1\n')
            first.stdin.flush()
            out = read_until(first, b'Connected at 9600\nCommand> ')
            self.assertIn(b'Connected at 9600\nCommand> ', out)
            with open(os.path.join(self.work, 'line.txt'), 'rb') as f:
                before = f.read()
            self.assertIn(b' COM1 open', before)

            second = subprocess.run([EXE, '--trace', 'line.txt'], input=b'x\n', cwd=self.work,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            self.assertEqual(second.stderr, b'diriduzede: the trace line.txt is being written by another run\n')
            self.assertEqual((second.returncode, second.stdout), (2, b''))
            with open(os.path.join(self.work, 'line.txt'), 'rb') as f:
                self.assertEqual(f.read(), before)

            first.stdin.write(b'disconnect\nx\n')
            first.stdin.close()
            first.stdout.read()
            self.assertEqual(first.wait(timeout=30), 0)
            self.assertEqual(first.stderr.read(), b'')
        finally:
            if first.poll() is None:
                first.kill()
                first.wait()
            first.stdout.close()
            first.stderr.close()
        # The first run's trace goes on whole to its close.
        with open(os.path.join(self.work, 'line.txt'), 'rb') as f:
            after = f.read()
        self.assertTrue(after.startswith(before))
        self.assertIn(b' COM1 close', after[len(before):])
        # Once that run has ended, the file is free again.
        third = subprocess.run([EXE, '--trace', 'line.txt'], input=b'x\n', cwd=self.work,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual((third.returncode, third.stderr), (0, b''))


if __name__ == '__main__':
    EXE, SIM, EXAMPLES = (os.path.abspath(p) for p in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
