#!/usr/bin/env bash
# history_open.sh [FILES] [RUNS]
#
# Times `lumetra-studio --history` as a user feels it: from the start of the process to the first
# screen frame that shows the newest capture's thumbnail, on a private virtual display, over a
# generated data directory of FILES capture history files (default 10000; the history keeps its
# 50 newest, so the first open of each run also prunes the rest, which is part of the time).
# Each run starts from a fresh copy. The screen is sampled every few milliseconds, so a result is
# accurate to one sample. Uses the release build when there is one (BUILD overrides).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
files=${1:-10000}
runs=${2:-5}
build=$(realpath "${BUILD:-$root/build/release}")
[[ -x "$build/lumetra-studio" ]] || { echo "no $build/lumetra-studio (set BUILD or build the release programs)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One 400×300 capture in a colour the page shows nowhere else, copied under FILES names whose times
# step back one second each (the newest is the last copy's name, one second before now).
python3 - "$work/seed/history" "$files" <<'PY'
import os, struct, sys, time, zlib
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
w, h = 400, 300
raw = b"".join(b"\x00" + bytes((220, 60, 60, 255)) * w for _ in range(h))
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
now = time.time()
for i in range(count):
    t = now - 1 - i
    name = os.path.join(folder, f"shot-{int(t * 1000)}-1-{i}-{w}x{h}.png")
    with open(name, "wb") as out:
        out.write(png)
    os.utime(name, (t, t))
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -euo pipefail
studio=$1 data=$2
start=$(date +%s%N)
BRIVANTA_DATA_DIR=$data "$studio" --history >/dev/null 2>&1 &
pid=$!
# The window opens at (120, 80); the newest card's thumbnail covers (290..450, 171..291).
while :; do
    pixel=$(import -window root -crop 1x1+370+230 -depth 8 txt:- 2>/dev/null | tail -n1 || true)
    if [[ "$pixel" == *"(220,60,60"* ]]; then break; fi
    if (( ($(date +%s%N) - start) > 30000000000 )); then echo "timeout"; kill "$pid"; exit 1; fi
done
echo $(( ($(date +%s%N) - start) / 1000000 ))
kill "$pid"; wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"

results=()
for _ in $(seq 1 "$runs"); do
    rm -rf "$work/data"; cp -a "$work/seed" "$work/data"; chmod 700 "$work/data"
    results+=("$("$root/scripts/with-display" "$work/run.sh" "$build/lumetra-studio" "$work/data")")
done
printf 'History page of %s captures, start to thumbnail on screen (ms): %s\n' "$files" "${results[*]}"
