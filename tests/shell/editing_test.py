#!/usr/bin/python3
"""Line editing, history and Tab completion at the prompt, with the utility on
a pseudo-terminal; the screen is rendered to read what a person sees.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import shutil
import tempfile
import time

import pexpect
import pyte
import pytest

from dztest.cases import case

EXE = SIM = EXAMPLES = None


@pytest.fixture(autouse=True)
def programs(exe, sim, examples):
    global EXE, SIM, EXAMPLES
    EXE, SIM, EXAMPLES = exe, sim, examples


LEFT, RIGHT, UP, DOWN = '\x1b[D', '\x1b[C', '\x1b[A', '\x1b[B'
HOME, END, DELETE = '\x1b[H', '\x1b[F', '\x1b[3~'
BACKSPACE = '\x7f'
QUESTION = b'Do you want to continue (n or y)? [n]: '


def ctrl(c):
    return chr(ord(c.upper()) - 64)


class Session:
    """The utility on a terminal of 80 by 24, in a copy of the examples,
    optionally under the simulator as COM port `com`."""

    def __init__(self, work, com=None, env=None, log=None):
        environment = dict(os.environ, TERM='xterm', LC_ALL='C.UTF-8')
        environment.update(env or {})
        if com is None:
            cmd, args = EXE, []
        else:
            cmd, args = SIM, ['--fast', '--com', str(com)] + (['--log', log] if log else []) + ['--', EXE]
        self.screen = pyte.Screen(80, 24)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b''
        self.child = pexpect.spawn(cmd, args, cwd=work, env=environment, dimensions=(24, 80),
                                   timeout=20)
        self.wait(lambda: self.raw.endswith(b'Command> '), what='the prompt')

    def pump(self, seconds):
        try:
            data = self.child.read_nonblocking(65536, timeout=seconds)
        except pexpect.TIMEOUT:
            return
        except pexpect.EOF:
            raise
        self.raw += data
        self.stream.feed(data)

    def wait(self, done, timeout=10, what=''):
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                raise AssertionError('waited for %s; the screen:\n%s\nthe bytes: %r'
                                     % (what, self.text(), self.raw[-600:]))
            self.pump(0.1)

    def wait_for(self, text, timeout=10):
        """Waits for text on the screen after the last prompt there was."""
        self.wait(lambda: text in self.text(), timeout, repr(text))

    def send(self, keys):
        self.child.send(keys.encode('utf-8'))

    def line(self):
        """The screen line the cursor is on, without the blanks after it."""
        return self.screen.display[self.screen.cursor.y].rstrip()

    def settle(self):
        """Reads until nothing more comes for a moment."""
        before = None
        while before != self.raw:
            before = self.raw
            self.pump(0.3)

    def text(self):
        return '\n'.join(line.rstrip() for line in self.screen.display)

    def command(self, keys, done, prompt=b'Command> '):
        """Types keys and Enter, then waits for done in the output after them
        and for the next prompt (or question)."""
        mark = len(self.raw)
        self.send(keys + '\r')
        self.wait(lambda: done in self.raw[mark:].decode('latin-1') and
                  self.raw.endswith(prompt), what=repr(done))
        return self.raw[mark:].decode('latin-1')

    def end(self, keys='x\r'):
        self.send(keys)
        self.child.expect(pexpect.EOF)
        self.raw += self.child.before
        self.child.close()
        return self.child.exitstatus


class TestEditing:
    def setup_method(self):
        self.work = tempfile.mkdtemp(prefix='dz-editing-')
        shutil.copytree(EXAMPLES, self.work, dirs_exist_ok=True)
        self.sessions = []

    def teardown_method(self):
        for s in self.sessions:
            if s.child.isalive():
                s.child.terminate(force=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def session(self, **kw):
        s = Session(self.work, **kw)
        self.sessions.append(s)
        return s

    def test_unique_command_prefix_completes_and_runs(self):
        s = self.session()
        s.send('dcon\t')
        s.wait(lambda: s.line() == 'Command> dconfigure', what='dconfigure')
        out = s.command('', 'Rule count 0')
        assert 'Configuration:' in out
        assert '\a\aError' not in out
        assert s.end() == 0

    def test_two_tabs_list_the_candidates_and_run_nothing(self):
        s = self.session()
        mark = len(s.raw)
        s.send('co\t\t')
        s.wait(lambda: 'configure  connect' in s.text(), what='the list')
        s.settle()
        assert s.line() == 'Command> con'
        rows = s.text().split('\n')
        assert rows[rows.index('configure  connect') - 1] == 'Command> con'
        assert b'Error' not in s.raw[mark:]
        assert b'Configuration items' not in s.raw[mark:]
        assert s.end(ctrl('u') + 'x\r') == 0

    def test_file_names_complete_after_configure_and_rules(self):
        os.mkdir(os.path.join(self.work, 'station files'))
        shutil.copy(os.path.join(self.work, 'filters.rules'), os.path.join(self.work, 'grüße.rules'))
        shutil.copy(os.path.join(self.work, 'station.cfg'),
                    os.path.join(self.work, 'station files', 'home.cfg'))
        s = self.session()
        out = s.command('rules fil\t', 'Rules processed')
        assert 'Rules processed 13, implicit 1' in out
        assert 'Command> rules filters.rules' in s.text()
        # A folder, then a file in it; the blank belongs to the name.
        s.send('configure stat\t')
        s.wait(lambda: s.line() == 'Command> configure station', what='the shared part')
        s.send(' \t')
        s.wait(lambda: s.line() == 'Command> configure station files/', what='the folder')
        out = s.command('\t', 'Configuration items')
        assert 'Command> configure station files/home.cfg' in s.text()
        assert 'Configuration items processed 16' in out
        # Characters of more than one byte, completed and edited over.
        s.send(ctrl('l'))
        out = s.command('rules grü\t', 'Rules processed')
        assert 'Command> rules grüße.rules' in s.text()
        out = s.command('rules grüxe.rules' + LEFT * 7 + BACKSPACE + 'ß', '\n')
        assert 'Rules processed 13, implicit 1' in out
        assert s.end() == 0

    def test_ports_offered_are_those_whose_device_is_there(self):
        # Every COM number leads nowhere but the simulator's (3) and one that
        # is there but no serial device (5).
        env = {'DIRIDUZEDE_COM%d' % n: '/nonexistent/ttyX%d' % n for n in range(1, 21)}
        env['DIRIDUZEDE_COM5'] = '/dev/null'
        del env['DIRIDUZEDE_COM3']
        log = os.path.join(self.work, 'device.log')
        s = self.session(com=3, env=env, log=log)
        s.send('connect \t\t')
        s.wait(lambda: s.line() == 'Command> connect' and '3  5' in s.text(), what='the ports')
        assert '4' not in s.text().split('\n')[s.screen.cursor.y - 1]
        # Looking for ports opened none: the device never powered on.
        with open(log, encoding='latin-1') as f:
            assert 'power on' not in f.read()
        s.send(ctrl('u') + 'conn co\t')
        s.wait(lambda: s.line() == 'Command> conn com', what='com')
        s.send('3 \t\t')
        s.wait(lambda: '4800   9600   19200  38400  57600' in s.text(), what='the rates')
        s.send('19\t')
        s.wait(lambda: s.line() == 'Command> conn com3 19200', what='19200')
        out = s.command('', 'Connected at 19200')
        assert '\a\aError' not in out
        with open(log, encoding='latin-1') as f:
            assert 'power on' in f.read()
        # After baud, the rates alone.
        s.send('baud 5\t')
        s.wait(lambda: s.line() == 'Command> baud 57600', what='57600')
        s.command(ctrl('u') + 'disconnect', 'Disconnected')
        assert s.end() == 0

    def test_files_of_the_command_kind_are_offered(self):
        env = {'DIRIDUZEDE_COM%d' % n: '/nonexistent/ttyX%d' % n for n in range(1, 21)}
        env['DIRIDUZEDE_COM2'] = '/dev/null'
        for name in ('a-notes.txt', 'boot.ihx'):
            open(os.path.join(self.work, name), 'w').close()
        s = self.session(env=env)
        # The firmware: the port, then the .hex and .ihx files alone.
        s.send('firmware \t')
        s.wait(lambda: s.line() == 'Command> firmware 2', what='the one port')
        s.send('\t\t')
        s.wait(lambda: 'firmware.hex' in s.text(), what='the files')
        listing = s.text().split('\n')[s.screen.cursor.y - 1]
        assert listing.split() == ['boot.ihx', 'firmware.hex']
        s.send('f\t')
        s.wait(lambda: s.line() == 'Command> firmware 2 firmware.hex', what='firmware.hex, not filters.rules')
        # The one file of each kind completes at once, and reads.
        s.send(ctrl('u'))
        out = s.command('configure \t', 'Configuration items')
        assert 'Command> configure station.cfg' in s.text()
        assert 'Configuration items processed 16' in out
        out = s.command('rules \t', 'Rules processed')
        assert 'Command> rules filters.rules' in s.text()
        # No file of the kind begins so: every file.
        s.send('rules a\t')
        s.wait(lambda: s.line() == 'Command> rules a-notes.txt', what='the other file')
        assert s.end(ctrl('u') + 'x\r') == 0

    def test_history_walks_back_through_what_ran(self):
        s = self.session()
        s.command('rules filters.rules', 'Rules processed')
        s.command('.', 'Rules processed')
        s.command('dconfigure', 'Rule count 1')
        # The "." is stored as the line it ran: two steps back is that line.
        s.send(UP + UP)
        s.wait(lambda: s.line() == 'Command> rules filters.rules', what='the rules line')
        s.send(DOWN)
        s.wait(lambda: s.line() == 'Command> dconfigure', what='dconfigure again')
        s.send(UP)
        out = s.command('', 'Rules processed')
        assert 'Rules processed 13, implicit 1' in out
        # An answer is not a command line of the history.
        s.command('firmware 1 firmware.hex', 'WARNING!', QUESTION)
        s.send('no\r')
        s.wait_for('will NOT be updated!')
        s.send(UP)
        s.wait(lambda: s.line() == 'Command> firmware 1 firmware.hex', what='the firmware line')
        assert s.end(ctrl('u') + 'x\r') == 0

    def test_editing_keys_give_the_edited_line(self):
        cases = [
            ('left arrow into the name', 'rules filtrs.rules' + LEFT * 8 + 'e'),
            ('Home, right, Delete', 'rules xfilters.rules' + HOME + RIGHT * 6 + DELETE),
            ('Backspace', 'rules filters.rulesxx' + BACKSPACE * 2),
            ('Ctrl-A and Ctrl-E', 'filters.rul' + ctrl('a') + 'rules ' + ctrl('e') + 'es'),
            ('End after Home', 'rules filters.rul' + HOME + END + 'es'),
            ('Ctrl-K', 'rules filters.rulesabc' + LEFT * 3 + ctrl('k')),
            ('Ctrl-U', 'configure station.cfg' + ctrl('u') + 'rules filters.rules'),
            ('Ctrl-W', 'rules filters.rules junk' + ctrl('w') + BACKSPACE),
            ('Ctrl-L', 'rules filters.rules' + ctrl('l')),
        ]
        s = self.session()
        for name, keys in cases:
            with case(name):
                out = s.command(keys, '\n')
                assert 'Rules processed 13, implicit 1' in out, out
        assert s.end() == 0

    def test_ctrl_d_ends_only_an_empty_line(self):
        s = self.session()
        s.send('rules fil' + ctrl('d'))
        s.settle()
        assert s.line() == 'Command> rules fil'
        assert s.child.isalive()
        out = s.command('ters.rules', 'Rules processed')
        assert 'Rules processed 13, implicit 1' in out
        assert s.end(ctrl('d')) == 1
        assert s.raw.endswith(b'Command> \r\n'), s.raw[-40:]

    def test_ctrl_d_at_a_question_refuses_and_ends_the_input(self):
        s = self.session()
        s.command('firmware 1 firmware.hex', 'WARNING!', QUESTION)
        s.send(ctrl('d'))
        s.child.expect(pexpect.EOF)
        s.raw += s.child.before
        s.child.close()
        assert (s.raw.endswith(QUESTION + b'\r\nDiriduzede Firmware will NOT be updated!\r\n'
                                       b'Command> \r\n')), s.raw[-120:]
        assert s.child.exitstatus == 1

    def test_ctrl_c_drops_the_line(self):
        s = self.session()
        mark = len(s.raw)
        s.send('rules filters.rules' + ctrl('c'))
        s.wait(lambda: s.raw.endswith(b'Command> ') and len(s.raw) > mark + 30, what='a new prompt')
        assert b'Rules processed' not in s.raw[mark:]
        rows = s.text().split('\n')
        assert rows[s.screen.cursor.y - 1] == 'Command> rules filters.rules^C'
        assert s.line() == 'Command>'
        out = s.command('rules filters.rules', 'Rules processed')
        assert '\r\nRules processed 13, implicit 1\r\n' in out
        assert s.end() == 0

    def test_a_long_line_is_refused_whole(self):
        s = self.session()
        # Over 255 characters: one refusal, and the x at its end does not run.
        out = s.command('help' + ' ' * 260 + 'x', 'Error: a command is longer than 255 characters')
        assert out.count('Error:') == 1
        assert 'Command Summary' not in out
        assert s.child.isalive()
        # Exactly 255 runs.
        out = s.command(' ' * 249 + 'drules', 'No Rules are configured!')
        assert 'Error:' not in out
        assert s.end() == 0

    def test_control_characters_are_shown_escaped(self):
        with open(os.path.join(self.work, 'esc.cfg'), 'wb') as f:
            f.write(b'call n0call\n\x1b[2J\x1b[31mhost 9600\n')
        s = self.session()
        mark = len(s.raw)
        s.command('configure esc.cfg', 'Configuration processing failed')
        assert 'line 2: command \\e[2J\\e[31mhost invalid: \\e[2J\\e[31mhost 9600' in s.text()
        assert b'\x1b[2J' not in s.raw[mark:]
        assert b'\x1b[31m' not in s.raw[mark:]
        assert s.end() == 0

    def test_ctrl_z_stops_and_fg_brings_the_line_back(self):
        # Ctrl-C comes as a key while a line is edited; Ctrl-Z must still stop
        # the program for the shell's job control.
        env = dict(os.environ, TERM='xterm', PS1='$ ', LC_ALL='C.UTF-8')
        shell = pexpect.spawn('bash', ['--norc', '--noprofile', '-i'], cwd=self.work, env=env,
                              dimensions=(24, 80), timeout=20)
        try:
            shell.expect_exact('$ ')
            shell.send('%s\r' % EXE)
            shell.expect_exact('Command> ')
            shell.send('rules fil\x1a')
            shell.expect('Stopped')
            shell.expect_exact('$ ')
            shell.send('fg\r')
            shell.expect_exact('Command> rules fil')
            shell.send('ters.rules\r')
            shell.expect_exact('Rules processed 13, implicit 1')
            shell.send('x\r')
            shell.expect_exact('$ ')
            shell.send('echo status $?\r')
            shell.expect(r'status (\d+)')
            assert shell.match.group(1) == b'0'
        finally:
            shell.terminate(force=True)

    def test_questions_are_edited_without_history(self):
        s = self.session(com=1)
        out = s.command('firmware 1 firmware.hex', 'WARNING!', QUESTION)
        # Up recalls nothing at a question; the answer is what the keys left.
        s.send(UP + 'n' + BACKSPACE + 'y\r')
        s.wait_for('Type the Enter key when you are ready to continue...')
        assert 'Do you want to continue (n or y)? [n]: y' in s.text()
        out = s.command('', 'Firmware update succeeded!')
        assert '\a\aError' not in out
        out = s.command('firmware 1 firmware.hex', 'WARNING!', QUESTION)
        s.send('y' + LEFT + DELETE + 'n\r')
        s.wait_for('Diriduzede Firmware will NOT be updated!')
        assert s.end() == 0
