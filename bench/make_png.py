#!/usr/bin/env python3
# make_png.py WIDTH HEIGHT OUT [SHIFT]
#
# Writes the pin benchmarks' test image: an RGB PNG of WIDTH × HEIGHT with a repeating gradient in
# every row, so decoding and drawing do real work but the file stays small. SHIFT (default 0) is
# added to every byte, for a second picture that differs from the first everywhere. The rows are
# compressed as they are made, so a picture larger than memory can be written.
import struct
import sys
import zlib

w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
shift = int(sys.argv[4]) if len(sys.argv) > 4 else 0
row = b"\x00" + bytes(((x * 7 + shift) & 255) for x in range(w * 3))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


# zlib's output does not depend on how its input is split, so this is the whole picture compressed
# at once.
packer = zlib.compressobj(1)
compressed = [packer.compress(row) for _ in range(h)]
compressed.append(packer.flush())
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", b"".join(compressed)) + chunk(b"IEND", b""))
