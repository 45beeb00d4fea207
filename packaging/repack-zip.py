#!/usr/bin/python3
"""Writes a zip again in a fixed form, so that the same files give the same
bytes: members sorted by name, each stamped with SOURCE_DATE_EPOCH, mode 0755
for folders and programs and 0644 for the rest, no owner, no extra fields.

Usage: repack-zip.py ZIP   (SOURCE_DATE_EPOCH in the environment)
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
    epoch = os.environ.get('SOURCE_DATE_EPOCH', '')
    if not epoch.isdigit():
        sys.exit('repack-zip.py: SOURCE_DATE_EPOCH is %r, not a number of seconds' % epoch)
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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    repack(sys.argv[1], fixed_time())


if __name__ == '__main__':
    main()
