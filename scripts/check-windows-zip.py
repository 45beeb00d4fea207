#!/usr/bin/python3
"""Checks the Windows release zip: its files, the CR LF line ends of every
text in it (the README, the licence and the examples alike), the exe's
version resource, and the fixed form that makes it the same bytes from the
same commit: members sorted, no owner, modes 0644 and 0755, and every time
stamp, the exe's own too, SOURCE_DATE_EPOCH (EPOCH).

Usage: scripts/check-windows-zip.py ZIP VERSION [EPOCH]
"""
import re
import struct
import sys
import time
import zipfile


def version_string(exe, key):
    """The value of key in the exe's version resource (UTF-16LE), or None."""
    m = re.search(key.encode('utf-16-le') + rb'(?:\x00\x00)+((?:[^\x00].|\x00[^\x00])*?)\x00\x00', exe, re.S)
    return m.group(1).decode('utf-16-le') if m else None


def pe_time_stamp(exe):
    """TimeDateStamp of the exe's COFF header, or None."""
    if len(exe) < 0x40:
        return None
    pe = struct.unpack_from('<I', exe, 0x3c)[0]
    if exe[pe:pe + 4] != b'PE\0\0':
        return None
    return struct.unpack_from('<I', exe, pe + 8)[0]


def fixed_form(z, epoch):
    """What keeps the zip from being the same bytes again."""
    failed = []
    names = [i.filename for i in z.infolist()]
    if names != sorted(names):
        failed.append('members not sorted by name: %s' % names)
    when = time.gmtime(epoch)[:6]
    when = when[:5] + (when[5] // 2 * 2,)  # a zip keeps even seconds
    for i in z.infolist():
        mode = i.external_attr >> 16
        want = 0o40755 if i.is_dir() else 0o100755 if i.filename.endswith('.exe') else 0o100644
        if mode != want:
            failed.append('%s: mode %o, expected %o' % (i.filename, mode, want))
        if i.date_time != when:
            failed.append('%s: time %s, expected %s' % (i.filename, i.date_time, when))
        if i.extra:
            failed.append('%s: extra fields (owner, times) %r' % (i.filename, i.extra))
    return failed


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip())
    path, version = sys.argv[1], sys.argv[2]
    epoch = int(sys.argv[3]) if len(sys.argv) == 4 else None
    top = 'diriduzede-%s-win64/' % version
    expected = {top + n for n in ('diriduzede.exe', 'README.txt', 'LICENSE.txt', 'examples/station.cfg',
                                  'examples/filters.rules', 'examples/firmware.hex')}
    failed = []
    with zipfile.ZipFile(path) as z:
        files = {n for n in z.namelist() if not n.endswith('/')}
        if files != expected:
            failed.append('files: missing %s, unexpected %s' % (sorted(expected - files), sorted(files - expected)))
        for name in sorted(files):
            if name.endswith('.exe'):
                continue
            text = z.read(name)
            if re.search(rb'(?<!\r)\n', text) or not text.endswith(b'\r\n'):
                failed.append('%s: a line not ended by CR LF' % name)
        if top + 'README.txt' in files:
            readme = z.read(top + 'README.txt').decode('ascii')
            for needed in ('Command Prompt', 'Device Manager', 'COM20', 'examples\\station.cfg', version):
                if needed not in readme:
                    failed.append('README.txt does not mention %s' % needed)
        if top + 'diriduzede.exe' in files:
            exe = z.read(top + 'diriduzede.exe')
            if not exe.startswith(b'MZ'):
                failed.append('diriduzede.exe is no Windows program')
            for key in ('FileVersion', 'ProductVersion'):
                got = version_string(exe, key)
                if got != version:
                    failed.append('diriduzede.exe %s is %r, expected %r' % (key, got, version))
            if not version_string(exe, 'FileDescription'):
                failed.append('diriduzede.exe has no FileDescription')
            if epoch is not None and pe_time_stamp(exe) != epoch:
                failed.append('diriduzede.exe time stamp %s, expected %d' % (pe_time_stamp(exe), epoch))
        if epoch is not None:
            failed += fixed_form(z, epoch)
    if failed:
        sys.exit('FAIL: %s\n  ' % path + '\n  '.join(failed))
    print('ok: %s' % path)


if __name__ == '__main__':
    main()
