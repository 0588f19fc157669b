#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on the files' names and contents:
entries in the order given, one fixed date, fixed attributes, no extra
timestamps or owners.

    make-zip.py OUT.zip NAME=PATH...

A non-ASCII name is stored in GBK, with the UTF-8 name in an Info-ZIP
Unicode Path field beside it: Explorer on Windows 7 to 10 reads names in the
OEM code page (936 on Chinese Windows) and ignores the UTF-8 flag, while
7-Zip, WinRAR and unzip take the UTF-8 name from that field.
"""
import struct
import sys
import zlib

DOS_DATE = (1980 - 1980) << 9 | 1 << 5 | 1  # 1980-01-01, the oldest a zip can hold
DOS_TIME = 0
MADE_BY = 0x0014  # MS-DOS attributes, zip 2.0
NEEDED = 20
DEFLATE = 8
ARCHIVE_ATTR = 0x20


def names(name):
    try:
        return name.encode("ascii"), b""
    except UnicodeEncodeError:
        raw = name.encode("gbk")
        utf8 = name.encode("utf-8")
        unicode_path = struct.pack("<BI", 1, zlib.crc32(raw)) + utf8
        return raw, struct.pack("<HH", 0x7075, len(unicode_path)) + unicode_path


def write(out, entries):
    body, central = bytearray(), bytearray()
    for name, path in entries:
        data = open(path, "rb").read()
        packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
        packed = packer.compress(data) + packer.flush()
        raw, extra = names(name)
        crc = zlib.crc32(data)
        common = struct.pack("<HHHHHIIIHH", NEEDED, 0, DEFLATE, DOS_TIME, DOS_DATE, crc, len(packed), len(data),
                             len(raw), len(extra))
        central += (struct.pack("<IH", 0x02014B50, MADE_BY) + common +
                    struct.pack("<HHHII", 0, 0, 0, ARCHIVE_ATTR, len(body)) + raw + extra)
        body += struct.pack("<I", 0x04034B50) + common + raw + extra + packed
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(body), 0)
    with open(out, "wb") as f:
        f.write(body + central + end)


if __name__ == "__main__":
    write(sys.argv[1], [arg.split("=", 1) for arg in sys.argv[2:]])
