#!/usr/bin/env python3
# make_png.py WIDTH HEIGHT OUT
#
# Writes the pin benchmarks' test image: an RGB PNG of WIDTH × HEIGHT with a repeating gradient in
# every row, so decoding and drawing do real work but the file stays small.
import struct
import sys
import zlib

w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
row = bytes(((x * 7) & 255) for x in range(w * 3))
raw = b"".join(b"\x00" + row for _ in range(h))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))
