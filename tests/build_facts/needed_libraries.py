#!/usr/bin/env python3
"""Fails when a program's dynamic section names a shared library it must start without.

usage: needed_libraries.py PROGRAM PREFIX...

Reads the NEEDED entries with `readelf -d` (binutils) and lists each one that starts with one of the
prefixes. The lean console program uses it to stay free of the GUI toolkit and the OCR engines: a
NEEDED entry is loaded at start even when no code path calls into it.
"""
import re
import subprocess
import sys
from pathlib import Path

NEEDED = re.compile(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]")


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    program, prefixes = Path(sys.argv[1]), tuple(sys.argv[2:])
    readelf = subprocess.run(["readelf", "--dynamic", "--wide", program],
                             capture_output=True, text=True, check=False)
    if readelf.returncode != 0:
        print(f"{program.name}: readelf failed: {readelf.stderr.strip()}", file=sys.stderr)
        return 1
    needed = NEEDED.findall(readelf.stdout)
    refused = [library for library in needed if library.startswith(prefixes)]
    for library in refused:
        print(f"{program.name}: NEEDED {library}", file=sys.stderr)
    if refused:
        print(f"{program.name} must start without {', '.join(p + '*' for p in prefixes)}",
              file=sys.stderr)
        return 1
    print(f"{program.name}: {len(needed)} NEEDED entries, none of {', '.join(prefixes)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
