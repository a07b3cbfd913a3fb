#!/usr/bin/env bash
# decode_vs_imagemagick.sh [RUNS]
#
# Decodes a 3840 × 2160 PNG, JPEG, WebP, GIF and TIFF (painted by decode_files.cpp with each
# format's own library) to raw pixels, RUNS times each (default 7), with the program's decode path
# (`decode_files decode FILE`: read, decode to BGRA, write to a pipe) and with ImageMagick
# (`convert FILE rgba:-`), in alternation, as whole processes. Prints per format the median wall
# time of each, their ratio, and the peak resident memory of each process.
# Needs ImageMagick (Debian imagemagick, in deb-packages.txt); its convert is called by its
# Debian name, convert-im6.q16.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-7}
magick=$(command -v convert-im6.q16 || true)
[[ -n "$magick" ]] || { echo "convert-im6.q16 is missing (scripts/install-deps.sh installs imagemagick)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The decode path reaches most of the image area (PSD, SVG, icon, TIFF and HEIF readers, the
# metadata and encoders they share), so the whole area is compiled with the core, with the
# platform source the parallel PNG writer asks for its thread count, and with the loader of the
# libraries and plug-ins the area opens at first use.
shopt -s globstar
sources=("$root"/src/image/**/*.cpp "$root"/src/core/**/*.cpp "$root"/src/platform/linux/process_stats.cpp
         "$root"/src/platform/linux/dynamic_library.cpp "$root"/src/platform/linux/process.cpp)
read -r -a libraries <<< "$(pkg-config --cflags --libs OpenEXR lcms2 libwebpdemux libwebpmux icu-uc libheif libde265 libxml-2.0 cairo)"
g++ -O2 -DNDEBUG -std=c++23 -I "$root/src" "$root/bench/decode_files.cpp" "${sources[@]}" \
    -lpng -ljpeg -lwebp -lgif -ltiff -lz -lfmt "${libraries[@]}" -ldl -o "$work/decode_files"
"$work/decode_files" paint "$work"

python3 - "$work" "$runs" "$magick" <<'PY'
import os, statistics, subprocess, sys, time
work, runs, magick = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def run(command):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    size = 0
    while chunk := process.stdout.read(1 << 20):
        size += len(chunk)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0 or size != 3840 * 2160 * 4:
        sys.exit(f"{command} failed (status {status}, {size} bytes)")
    return elapsed, usage.ru_maxrss / 1024

print(f"{'format':8} {'ours ms':>9} {'convert ms':>11} {'ratio':>6} {'ours MiB':>9} {'convert MiB':>12}")
for name in ["png", "jpg", "webp", "gif", "tif"]:
    path = os.path.join(work, "image." + name)
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(run([os.path.join(work, "decode_files"), "decode", path]))
        theirs.append(run([magick, path, "rgba:-"]))
    o = statistics.median(t for t, _ in ours) * 1000
    c = statistics.median(t for t, _ in theirs) * 1000
    print(f"{name:8} {o:9.1f} {c:11.1f} {o / c:6.2f} {max(m for _, m in ours):9.1f} {max(m for _, m in theirs):12.1f}")
PY
