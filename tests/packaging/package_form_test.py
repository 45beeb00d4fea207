#!/usr/bin/python3
"""The fixed form of the packages: package-tree.cmake on a staged tree (dates
of the manual pages, gzip, modes) and fixed-form.py on what CPack packed (a
zip written again, the .deb's ar headers), each fed what a careless umask,
clock or file system leaves.

Usage: package_form_test.py CMAKE SOURCE_DIR [unittest arguments]
"""
import calendar
import gzip
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

CMAKE = SOURCE = None
EPOCH = 1797122971  # 2026-12-13 00:49:31 UTC


def run_tree_script(tree, generator, epoch=EPOCH):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    r = subprocess.run([CMAKE, '-DCPACK_TEMPORARY_DIRECTORY=' + tree, '-DCPACK_GENERATOR=' + generator,
                        '-P', os.path.join(SOURCE, 'packaging', 'package-tree.cmake')],
                       env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return r.returncode, r.stdout.decode(errors='replace')


def fixed_form(*paths, epoch=EPOCH):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    return subprocess.run([sys.executable, os.path.join(SOURCE, 'packaging', 'fixed-form.py')] + list(paths),
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def write(path, data, mode):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    os.chmod(path, mode)


class StagedTree(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='dz-tree-')
        self.addCleanup(shutil.rmtree, self.dir)
        old = os.umask(0o077)
        self.addCleanup(os.umask, old)
        u = os.path.join(self.dir, 'usr')
        write(u + '/bin/prog', b'\x7fELF', 0o700)
        write(u + '/share/man/man1/prog.1', b'.Dd January 2, 2020\n.Dt PROG 1\n.Os\n', 0o600)
        write(u + '/share/man/man5/prog.conf.5',
              b'.TH PROG.CONF 5 "2020-01-02" "prog 1.0" "File Formats"\n.SH NAME\n', 0o600)
        write(u + '/share/doc/diriduzede/changelog', b'diriduzede (2.1a) unstable\n', 0o600)
        write(u + '/share/doc/diriduzede/README.md', b'# prog\n', 0o600)
        os.chmod(u + '/share/doc', 0o700)

    def path(self, rel):
        return os.path.join(self.dir, 'usr', rel)

    def test_deb_tree(self):
        rc, out = run_tree_script(self.dir, 'DEB')
        self.assertEqual(rc, 0, out)
        cases = [
            # (file, the first line it must read, uncompressed)
            ('share/man/man1/prog.1.gz', b'.Dd December 13, 2026\n'),
            ('share/man/man5/prog.conf.5.gz', b'.TH PROG.CONF 5 "2026-12-13" "prog 1.0" "File Formats"\n'),
            ('share/doc/diriduzede/changelog.gz', b'diriduzede (2.1a) unstable\n'),
        ]
        for rel, first in cases:
            with self.subTest(file=rel):
                with open(self.path(rel), 'rb') as f:
                    raw = f.read()
                # gzip -n: no time and no name in the header.
                self.assertEqual(raw[3:8], b'\x00\x00\x00\x00\x00')
                self.assertEqual(gzip.decompress(raw).split(b'\n')[0] + b'\n', first)
                self.assertFalse(os.path.exists(self.path(rel[:-3])))
        self.assertTrue(os.path.exists(self.path('share/doc/diriduzede/README.md')))

    def test_modes_whatever_the_umask(self):
        rc, out = run_tree_script(self.dir, 'ZIP')
        self.assertEqual(rc, 0, out)
        for rel, mode in (('bin/prog', 0o755), ('bin', 0o755), ('share/doc', 0o755),
                          ('share/doc/diriduzede/README.md', 0o644), ('share/man/man1/prog.1', 0o644)):
            with self.subTest(file=rel):
                self.assertEqual(stat.S_IMODE(os.stat(self.path(rel)).st_mode), mode)
        # The zip holds no manual pages to compress; the dates still follow the epoch.
        with open(self.path('share/man/man1/prog.1'), 'rb') as f:
            self.assertEqual(f.readline(), b'.Dd December 13, 2026\n')

    def test_single_digit_day(self):
        rc, out = run_tree_script(self.dir, 'ZIP', epoch=1772323200)  # 2026-03-01 00:00 UTC
        self.assertEqual(rc, 0, out)
        with open(self.path('share/man/man1/prog.1'), 'rb') as f:
            self.assertEqual(f.readline(), b'.Dd March 1, 2026\n')


class Zip(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='dz-zip-')
        self.addCleanup(shutil.rmtree, self.dir)

    def messy_zip(self, name, order, mode_of_exe, date_time, uid):
        """A zip as CPack leaves it: file-system order, umask modes, local time, owner."""
        path = os.path.join(self.dir, name)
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

    def test_two_messy_zips_become_one(self):
        names = ['top/examples/', 'top/examples/station.cfg', 'top/README.txt', 'top/prog.exe', 'top/LICENSE.txt']
        a = self.messy_zip('a.zip', names, 0o755, (2027, 1, 5, 9, 30, 0), 0)
        b = self.messy_zip('b.zip', list(reversed(names)), 0o700, (2028, 2, 6, 23, 1, 2), 1000)
        r = fixed_form(a, b)
        self.assertEqual(r.returncode, 0, r.stdout)
        with open(a, 'rb') as fa, open(b, 'rb') as fb:
            self.assertEqual(fa.read(), fb.read())
        with zipfile.ZipFile(a) as z:
            infos = z.infolist()
            self.assertEqual([i.filename for i in infos], sorted(names))
            for i in infos:
                with self.subTest(member=i.filename):
                    self.assertEqual(i.date_time, (2026, 12, 13, 0, 49, 30))  # 2-second steps
                    self.assertEqual(i.extra, b'')
                    want = 0o40755 if i.is_dir() else 0o100755 if i.filename.endswith('.exe') else 0o100644
                    self.assertEqual(i.external_attr >> 16, want)
                    if not i.is_dir():
                        self.assertEqual(z.read(i), i.filename.encode() * 50)

    def test_epoch_that_is_no_number_is_refused(self):
        path = self.messy_zip('a.zip', ['x.txt'], 0o644, (2027, 1, 1, 0, 0, 0), 0)
        with open(path, 'rb') as f:
            before = f.read()
        for epoch in ('', '17971229x', '-1'):
            with self.subTest(epoch=epoch):
                r = fixed_form(path, epoch=epoch)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(b'SOURCE_DATE_EPOCH', r.stdout)
                with open(path, 'rb') as f:
                    self.assertEqual(f.read(), before)

    def test_without_epoch_today_but_still_sorted(self):
        path = self.messy_zip('a.zip', ['b.txt', 'a.txt'], 0o600, (2027, 1, 1, 0, 0, 0), 1000)
        env = dict(os.environ)
        env.pop('SOURCE_DATE_EPOCH', None)
        before = time.time()
        r = subprocess.run([sys.executable, os.path.join(SOURCE, 'packaging', 'fixed-form.py'), path],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(r.returncode, 0, r.stdout)
        with zipfile.ZipFile(path) as z:
            self.assertEqual(z.namelist(), ['a.txt', 'b.txt'])
            for i in z.infolist():
                stamp = calendar.timegm(i.date_time + (0, 0, 0))
                self.assertLessEqual(abs(stamp - before), 10)
                self.assertEqual(i.extra, b'')


def ar_member(name, data, mode):
    header = (name.ljust(16) + str(EPOCH).ljust(12) + '0'.ljust(6) + '0'.ljust(6)
              + ('%o' % mode).ljust(8) + str(len(data)).ljust(10) + '`\n').encode()
    assert len(header) == 60
    return header + data + (b'\n' if len(data) % 2 else b'')


class Deb(unittest.TestCase):
    def deb(self, mode):
        members = [('debian-binary', b'2.0\n'), ('control.tar.gz', b'c' * 7), ('data.tar.gz', b'd' * 10)]
        return b'!<arch>\n' + b''.join(ar_member(n, d, mode) for n, d in members)

    def test_member_modes(self):
        with tempfile.TemporaryDirectory(prefix='dz-deb-') as d:
            for mode in (0o100600, 0o100644, 0o100664):
                with self.subTest(mode=oct(mode)):
                    path = os.path.join(d, 'p.deb')
                    with open(path, 'wb') as f:
                        f.write(self.deb(mode))
                    r = fixed_form(path)
                    self.assertEqual(r.returncode, 0, r.stdout)
                    with open(path, 'rb') as f:
                        self.assertEqual(f.read(), self.deb(0o100644))

    def test_not_an_archive(self):
        with tempfile.TemporaryDirectory(prefix='dz-deb-') as d:
            path = os.path.join(d, 'p.deb')
            with open(path, 'wb') as f:
                f.write(b'!<arch>\n' + b'x' * 30)
            r = fixed_form(path)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn(b'broken member header', r.stdout)


if __name__ == '__main__':
    CMAKE, SOURCE = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
