#!/usr/bin/env bash
# pdf_vs_img2pdf.sh [RUNS]
#
# img2pdf on the 15 full-HD PNG pages the PDF writer benchmark (BM_PdfOfFullHdPages) writes from
# pixels, RUNS times (default 5); prints the median wall time beside the writer's own figure.
# Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-5}
bench="$root/build/release/bench/lumetra_bench"
[[ -x "$bench" ]] || { echo "build the release benchmarks first (cmake --build --preset release --target lumetra_bench)" >&2; exit 2; }
command -v img2pdf >/dev/null || { echo "img2pdf is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
for page in range(15):
    rows = bytearray()
    for y in range(1080):
        rows.append(0)
        row = bytearray(1920 * 3)
        for x in range(1920):
            i = (y * 1920 + x) * 4
            row[3 * x:3 * x + 3] = bytes((200, (i // 4093) & 255, (i // 7 + page) & 255))
        rows += row
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1920, 1080, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 1)) + chunk(b"IEND", b"")
    open(f"{folder}/page{page:02d}.png", "wb").write(png)
PY
times=()
for _ in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    img2pdf "$work"/page*.png -o "$work/out.pdf"
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
    rm -f "$work/out.pdf"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "img2pdf, 15 pages 1920x1080: median ${median} ms"
"$bench" --benchmark_filter=BM_PdfOfFullHdPages
