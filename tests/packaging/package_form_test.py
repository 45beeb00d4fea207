"""The fixed form of the packages: package-tree.cmake on a staged tree (dates
of the manual pages, gzip, modes) and fixed-form.py on what CPack packed (a
zip written again, the .deb's ar headers), each fed what a careless umask,
clock or file system leaves."""
import calendar
import gzip
import os
import stat
import subprocess
import sys
import time
import zipfile

import pytest

EPOCH = 1797122971  # 2026-12-13 00:49:31 UTC


@pytest.fixture
def run_tree_script(cmake, source_dir):
    def run(tree, generator, epoch=EPOCH):
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
        r = subprocess.run([cmake, '-DCPACK_TEMPORARY_DIRECTORY=' + tree, '-DCPACK_GENERATOR=' + generator,
                            '-P', os.path.join(source_dir, 'packaging', 'package-tree.cmake')],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return r.returncode, r.stdout.decode(errors='replace')
    return run


@pytest.fixture
def fixed_form_script(source_dir):
    return os.path.join(source_dir, 'packaging', 'fixed-form.py')


@pytest.fixture
def fixed_form(fixed_form_script):
    def run(*paths, epoch=EPOCH):
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
        return subprocess.run([sys.executable, fixed_form_script] + list(paths),
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return run


def write(path, data, mode):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    os.chmod(path, mode)


@pytest.fixture
def staged(work):
    """A staged tree as a careless umask leaves it; returns a function that
    gives the path of a file of its usr/."""
    old = os.umask(0o077)
    try:
        u = os.path.join(work, 'usr')
        write(u + '/bin/prog', b'\x7fELF', 0o700)
        write(u + '/share/man/man1/prog.1', b'.Dd January 2, 2020\n.Dt PROG 1\n.Os\n', 0o600)
        write(u + '/share/man/man5/prog.conf.5',
              b'.TH PROG.CONF 5 "2020-01-02" "prog 1.0" "File Formats"\n.SH NAME\n', 0o600)
        write(u + '/share/doc/diriduzede/changelog', b'diriduzede (2.1a) unstable\n', 0o600)
        write(u + '/share/doc/diriduzede/README.md', b'# prog\n', 0o600)
        os.chmod(u + '/share/doc', 0o700)
        yield lambda rel: os.path.join(work, 'usr', rel)
    finally:
        os.umask(old)


@pytest.mark.parametrize('rel, first', [
    # (file, the first line it must read, uncompressed)
    ('share/man/man1/prog.1.gz', b'.Dd December 13, 2026\n'),
    ('share/man/man5/prog.conf.5.gz', b'.TH PROG.CONF 5 "2026-12-13" "prog 1.0" "File Formats"\n'),
    ('share/doc/diriduzede/changelog.gz', b'diriduzede (2.1a) unstable\n'),
])
def test_deb_tree(staged, work, run_tree_script, rel, first):
    rc, out = run_tree_script(work, 'DEB')
    assert rc == 0, out
    with open(staged(rel), 'rb') as f:
        raw = f.read()
    # gzip -n: no time and no name in the header.
    assert raw[3:8] == b'\x00\x00\x00\x00\x00'
    assert gzip.decompress(raw).split(b'\n')[0] + b'\n' == first
    assert not os.path.exists(staged(rel[:-3]))
    assert os.path.exists(staged('share/doc/diriduzede/README.md'))


@pytest.mark.parametrize('rel, mode', [
    ('bin/prog', 0o755), ('bin', 0o755), ('share/doc', 0o755),
    ('share/doc/diriduzede/README.md', 0o644), ('share/man/man1/prog.1', 0o644),
])
def test_modes_whatever_the_umask(staged, work, run_tree_script, rel, mode):
    rc, out = run_tree_script(work, 'ZIP')
    assert rc == 0, out
    assert stat.S_IMODE(os.stat(staged(rel)).st_mode) == mode


def test_zip_tree_dates_follow_the_epoch(staged, work, run_tree_script):
    rc, out = run_tree_script(work, 'ZIP')
    assert rc == 0, out
    # The zip holds no manual pages to compress; the dates still follow the epoch.
    with open(staged('share/man/man1/prog.1'), 'rb') as f:
        assert f.readline() == b'.Dd December 13, 2026\n'


def test_single_digit_day(staged, work, run_tree_script):
    rc, out = run_tree_script(work, 'ZIP', epoch=1772323200)  # 2026-03-01 00:00 UTC
    assert rc == 0, out
    with open(staged('share/man/man1/prog.1'), 'rb') as f:
        assert f.readline() == b'.Dd March 1, 2026\n'


@pytest.fixture
def messy_zip(work):
    def make(name, order, mode_of_exe, date_time, uid):
        """A zip as CPack leaves it: file-system order, umask modes, local time, owner."""
        path = os.path.join(work, name)
        with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
            for member in order:
                info = zipfile.ZipInfo(member, date_time)
                info.create_system = 3
                if member.endswith('/'):
                    info.external_attr = (stat.S_IFDIR | 0o700) << 16 | 0x10
                else:
                    mode = mode_of_exe if member.endswith('.exe') else 0o600
                    info.external_attr = (stat.S_IFREG | mode) << 16
                # Info-ZIP's Unix uid/gid field: version 1, 4-byte ids.
                info.extra = (b'ux\x0b\x00\x01\x04' + uid.to_bytes(4, 'little') + b'\x04'
                              + uid.to_bytes(4, 'little'))
                z.writestr(info, b'' if member.endswith('/') else member.encode() * 50)
        return path
    return make


def test_two_messy_zips_become_one(messy_zip, fixed_form):
    names = ['top/examples/', 'top/examples/station.cfg', 'top/README.txt', 'top/prog.exe', 'top/LICENSE.txt']
    a = messy_zip('a.zip', names, 0o755, (2027, 1, 5, 9, 30, 0), 0)
    b = messy_zip('b.zip', list(reversed(names)), 0o700, (2028, 2, 6, 23, 1, 2), 1000)
    r = fixed_form(a, b)
    assert r.returncode == 0, r.stdout
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        assert fa.read() == fb.read()
    with zipfile.ZipFile(a) as z:
        infos = z.infolist()
        assert [i.filename for i in infos] == sorted(names)
        for i in infos:
            assert i.date_time == (2026, 12, 13, 0, 49, 30), i.filename  # 2-second steps
            assert i.extra == b'', i.filename
            want = 0o40755 if i.is_dir() else 0o100755 if i.filename.endswith('.exe') else 0o100644
            assert i.external_attr >> 16 == want, i.filename
            if not i.is_dir():
                assert z.read(i) == i.filename.encode() * 50, i.filename


@pytest.mark.parametrize('epoch', ['', '17971229x', '-1'])
def test_epoch_that_is_no_number_is_refused(messy_zip, fixed_form, epoch):
    path = messy_zip('a.zip', ['x.txt'], 0o644, (2027, 1, 1, 0, 0, 0), 0)
    with open(path, 'rb') as f:
        before = f.read()
    r = fixed_form(path, epoch=epoch)
    assert r.returncode != 0
    assert b'SOURCE_DATE_EPOCH' in r.stdout
    with open(path, 'rb') as f:
        assert f.read() == before


def test_without_epoch_today_but_still_sorted(messy_zip, fixed_form_script):
    path = messy_zip('a.zip', ['b.txt', 'a.txt'], 0o600, (2027, 1, 1, 0, 0, 0), 1000)
    env = dict(os.environ)
    env.pop('SOURCE_DATE_EPOCH', None)
    before = time.time()
    r = subprocess.run([sys.executable, fixed_form_script, path],
                       env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert r.returncode == 0, r.stdout
    with zipfile.ZipFile(path) as z:
        assert z.namelist() == ['a.txt', 'b.txt']
        for i in z.infolist():
            stamp = calendar.timegm(i.date_time + (0, 0, 0))
            assert abs(stamp - before) <= 10
            assert i.extra == b''


def ar_member(name, data, mode):
    header = (name.ljust(16) + str(EPOCH).ljust(12) + '0'.ljust(6) + '0'.ljust(6)
              + ('%o' % mode).ljust(8) + str(len(data)).ljust(10) + '`\n').encode()
    assert len(header) == 60
    return header + data + (b'\n' if len(data) % 2 else b'')


def deb(mode):
    members = [('debian-binary', b'2.0\n'), ('control.tar.gz', b'c' * 7), ('data.tar.gz', b'd' * 10)]
    return b'!<arch>\n' + b''.join(ar_member(n, d, mode) for n, d in members)


@pytest.mark.parametrize('mode', [0o100600, 0o100644, 0o100664], ids=oct)
def test_member_modes(work, fixed_form, mode):
    path = os.path.join(work, 'p.deb')
    with open(path, 'wb') as f:
        f.write(deb(mode))
    r = fixed_form(path)
    assert r.returncode == 0, r.stdout
    with open(path, 'rb') as f:
        assert f.read() == deb(0o100644)


def test_not_an_archive(work, fixed_form):
    path = os.path.join(work, 'p.deb')
    with open(path, 'wb') as f:
        f.write(b'!<arch>\n' + b'x' * 30)
    r = fixed_form(path)
    assert r.returncode != 0
    assert b'broken member header' in r.stdout
