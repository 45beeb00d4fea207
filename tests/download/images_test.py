"""Downloads over a pty to the simulator and compares the images it saved, byte
for byte, with the images the example files must give. The expected bytes are
built here from the values written in the files, not taken from the utility.
With --com-link (scripts/test-windows.sh) the utility is the Windows build
under Wine, the simulator's pty its COM1."""
import os
import re
import shutil

import pytest

from dztest.images import (DESTIN, IMPLICIT_DROP, IMPLICIT_PASS, PASS, call_rule, conf_image, default_conf_image,
                           example_images)
from dztest.programs import run_under_sim

OK_TAIL = (b'Downloading Configuration succeeded\nDownloading Rules succeeded\n'
           b'\a\aPlease Power OFF the Diriduzede and power it back on to RESET it.\n'
           b'Disconnected\n')


@pytest.fixture
def run(exe_argv, sim, com_link, work):
    def run(stdin):
        return run_session(exe_argv, sim, com_link, work, stdin)
    return run


def run_session(exe_argv, sim, com_link, work, stdin):
    log_path = os.path.join(work, 'sim.log')
    options = ['--log', log_path, '--fast', '--save-dir', os.path.join(work, 'saved')]
    proc = run_under_sim(sim, exe_argv, options, work, stdin, com_link=com_link)
    if com_link:
        # A Windows build under Wine writes CR LF.
        proc.stdout = proc.stdout.replace(b'\r\n', b'\n')
    with open(log_path, encoding='latin-1') as f:
        log = f.read()
    return proc, log


def saved(work, name):
    with open(os.path.join(work, 'saved', name), 'rb') as f:
        return f.read()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def check(failures, what, got, expected):
    if got != expected and isinstance(got, str):
        failures.append('%s: %s, expected %s' % (what, got, expected))
    elif got != expected:
        i = first_difference(got, expected)
        failures.append('%s: differs from byte %d (%d bytes, expected %d)\n  got      %s\n  expected %s'
                        % (what, i, len(got), len(expected), got[i:i + 16].hex(' '),
                           expected[i:i + 16].hex(' ')))


def test_examples(run, work, examples):
    shutil.copytree(examples, os.path.join(work, 'examples'))
    failures = []
    conf, records = example_images(os.path.join(work, 'examples'))
    stdin = b'configure examples/station.cfg\nrules examples/filters.rules\nconnect 1\ndownload\nx\n'
    proc, log = run(stdin)
    check(failures, 'examples: exit status', str(proc.returncode), '0')
    if not proc.stdout.endswith(b'\n\aConnected at 9600\nCommand> ' + OK_TAIL + b'Command> '):
        failures.append('examples: the download did not end as expected:\n' +
                        proc.stdout[-400:].decode('latin-1'))
    check(failures, 'examples: conf image', saved(work, 'conf.bin'), conf)
    check(failures, 'examples: rule records', saved(work, 'rules.bin'), b''.join(records))
    # The device's report names the fields as dconfigure and drules do.
    for text in ('Station Call\tN0CALL\tSSID 0x0a', 'Digi Path[2]: WIDE1-1,WIDE2-1',
                 'Rule count 13\tImplicit Rule Action: Drop',
                 'Drop   source    30   *   ', 'Pass   compass   00   NE Dir, 39.500000  D Lat,'):
        if text not in log:
            failures.append('examples: the simulator\'s report lacks %r' % text)
    assert not failures, '\n'.join(failures)


def test_hundred_rules(run, work, examples):
    shutil.copytree(examples, os.path.join(work, 'examples'))
    failures = []
    lines = ['pass destin C%03d-%d' % (i, i % 16) for i in range(100)]
    with open(os.path.join(work, 'hundred.rules'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    records = [call_rule(DESTIN, PASS, 0x40, i + 1, b'C%03d' % i, i % 16) for i in range(100)]
    stdin = b'configure examples/station.cfg\nrules hundred.rules\nconnect 1\ndownload\nx\n'
    proc, log = run(stdin)
    check(failures, '100 rules: exit status', str(proc.returncode), '0')
    if not proc.stdout.endswith(OK_TAIL + b'Command> '):
        failures.append('100 rules: the download did not succeed:\n' + proc.stdout[-400:].decode('latin-1'))
    check(failures, '100 rules: conf image', saved(work, 'conf.bin'), conf_image(100, IMPLICIT_PASS))
    check(failures, '100 rules: rule records', saved(work, 'rules.bin'), b''.join(records))
    # On the line: the rules command with "2800", then 46 frames of 64 bytes and
    # one of 44, then the 21-byte finish packet.
    after = log[log.find('command "rules", size 2800'):]
    assert after and 'command "rules", size 2800' in log, \
        '\n'.join(failures + ['100 rules: no rules command with size 2800 in the log'])
    after = after[:after.find('command "-cestfini-"')]
    sizes = [int(n) for n in re.findall(r'packet \d+ \((\d+) bytes\)', after)]
    check(failures, '100 rules: rule data frames', str(sizes), str([64] * 46 + [44, 21]))
    assert not failures, '\n'.join(failures)


def test_defaults_after_a_failed_configuration(run, work, examples):
    """A configuration file that fails at its third line leaves what its first
    two set in the image; answering yes to the defaults' question sends the
    defaults, with the rules that were read."""
    shutil.copytree(examples, os.path.join(work, 'examples'))
    failures = []
    _, records = example_images(os.path.join(work, 'examples'))
    with open(os.path.join(work, 'broken.cfg'), 'w') as f:
        f.write('call w1aw\nwidemax 1\nssid 16\n')
    stdin = (b'rules examples/filters.rules\nconfigure broken.cfg\nconnect 1\ndownload\nyes\n'
             b'dconfigure\nx\n')
    proc, log = run(stdin)
    check(failures, 'defaults: exit status', str(proc.returncode), '0')
    # dconfigure after it shows what the device now holds.
    tail = proc.stdout[proc.stdout.rfind(b'[no]: '):]
    if not tail.startswith(b'[no]: ' + OK_TAIL + b'Command> Configuration:\nStation Call\tNOTSET\t'):
        failures.append('defaults: the download did not end as expected:\n' + tail.decode('latin-1'))
    check(failures, 'defaults: conf image', saved(work, 'conf.bin'), default_conf_image(len(records), IMPLICIT_DROP))
    check(failures, 'defaults: rule records', saved(work, 'rules.bin'), b''.join(records))
    assert not failures, '\n'.join(failures)
