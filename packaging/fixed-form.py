#!/usr/bin/python3
"""Puts a package CPack made in a fixed form, so that the same files give the
same bytes whatever the umask, the clock and the order of the file system.

A zip is written again: its members sorted by name, each stamped with
SOURCE_DATE_EPOCH, mode 0755 for folders and programs and 0644 for the rest,
no owner, no extra fields. A .deb keeps its bytes but for the ar headers of
its three members, which get mode 0644 and owner 0 whatever the umask was.

Usage: fixed-form.py PACKAGE...   (SOURCE_DATE_EPOCH in the environment)
"""
import os
import stat
import sys
import tempfile
import time
import zipfile

# A zip stores times as local wall-clock times from 1980 on; take the UTC of
# the epoch so that the builder's time zone does not show.
DOS_EPOCH = 315532800


def fixed_time():
    """The members' time; today's when SOURCE_DATE_EPOCH is not set (the build
    has warned that it cannot be repeated then)."""
    epoch = os.environ.get('SOURCE_DATE_EPOCH')
    if epoch is None:
        return time.gmtime()[:6]
    if not epoch.isdigit():
        sys.exit('fixed-form.py: SOURCE_DATE_EPOCH is %r, not a number of seconds' % epoch)
    return time.gmtime(max(int(epoch), DOS_EPOCH))[:6]


def repack(path, date_time):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix='.repack-', suffix='.zip', dir=folder)
    os.close(fd)
    try:
        with zipfile.ZipFile(path) as src, \
                zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as dst:
            for old in sorted(src.infolist(), key=lambda i: i.filename):
                new = zipfile.ZipInfo(old.filename, date_time)
                new.create_system = 3  # Unix, so that the mode below counts
                mode = (old.external_attr >> 16) & 0o777
                if old.is_dir():
                    new.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10  # MS-DOS folder bit
                    dst.writestr(new, b'')
                else:
                    new.external_attr = (stat.S_IFREG | (0o755 if mode & 0o111 else 0o644)) << 16
                    new.compress_type = zipfile.ZIP_DEFLATED
                    dst.writestr(new, src.read(old), compresslevel=9)
        os.chmod(tmp, stat.S_IMODE(os.stat(path).st_mode))
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


AR_MAGIC = b'!<arch>\n'
AR_HEADER = 60


def fix_ar_headers(path):
    """Sets uid, gid and mode of every member header of an ar archive in place."""
    with open(path, 'r+b') as f:
        if f.read(len(AR_MAGIC)) != AR_MAGIC:
            sys.exit('fixed-form.py: %s is not an ar archive' % path)
        pos = len(AR_MAGIC)
        end = os.fstat(f.fileno()).st_size
        while pos < end:
            f.seek(pos)
            header = bytearray(f.read(AR_HEADER))
            if len(header) != AR_HEADER or header[58:60] != b'`\n':
                sys.exit('fixed-form.py: %s: a broken member header at byte %d' % (path, pos))
            size = int(header[48:58])
            header[28:34] = b'0'.ljust(6)
            header[34:40] = b'0'.ljust(6)
            header[40:48] = b'100644'.ljust(8)
            f.seek(pos)
            f.write(header)
            pos += AR_HEADER + size + size % 2  # members start at even offsets


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    for path in sys.argv[1:]:
        if path.endswith('.zip'):
            repack(path, fixed_time())
        elif path.endswith('.deb'):
            fix_ar_headers(path)
        else:
            sys.exit('fixed-form.py: %s is neither a .zip nor a .deb' % path)


if __name__ == '__main__':
    main()
