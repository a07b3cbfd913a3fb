#!/usr/bin/env bash
# batch_vs_mogrify.sh [RUNS] [QUALITY]
#
# 100 full-HD PNGs converted to JPEG at QUALITY (default 90): the batch tool's job as a whole
# process (batch_export_probe, every core) beside ImageMagick's mogrify at the same quality, RUNS
# times each (default 3); prints both medians. Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-3}
quality=${2:-90}
probe="$root/build/release/bench/lumetra_batch_export_bench"
[[ -x "$probe" ]] || { echo "build the release probe first (cmake --build --preset release --target lumetra_batch_export_bench)" >&2; exit 2; }
command -v mogrify >/dev/null || { echo "mogrify (ImageMagick) is missing" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
python3 - "$work/in" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# A photo-like gradient with detail in both directions, so the encoders do real work.
rows = bytearray()
for y in range(1080):
    rows.append(0)
    rows += bytes(((x * 3 + y) & 255, (y * 5 + x // 3) & 255, ((x ^ y) * 7) & 255)[c] for x in range(1920) for c in range(3))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1920, 1080, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
for i in range(100):
    open(f"{folder}/shot{i:03d}.png", "wb").write(png)
PY
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
ours=(); theirs=()
for _ in $(seq 1 "$runs"); do
    rm -rf "$work/a" "$work/b"; mkdir "$work/a" "$work/b"
    start=$(date +%s%N)
    "$probe" "$work/a" "$quality" "$work"/in/*.png >/dev/null
    ours+=($(( ($(date +%s%N) - start) / 1000000 )))
    start=$(date +%s%N)
    mogrify -path "$work/b" -format jpg -quality "$quality" "$work"/in/*.png
    theirs+=($(( ($(date +%s%N) - start) / 1000000 )))
done
echo "100 PNG 1920x1080 -> JPEG q$quality on $(nproc) cores"
echo "  batch tool: median $(median "${ours[@]}") ms"
echo "  mogrify:    median $(median "${theirs[@]}") ms"
