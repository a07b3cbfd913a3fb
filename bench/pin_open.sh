#!/usr/bin/env bash
# pin_open.sh [STUDIO] [RUNS]
#
# Pin open time: from the start of `lumetra-studio --pin-file` with a 1920×1080 PNG to the first
# exact-size frame, read from the pin window's Brivanta.Pin.PreparedUnixMs property (two
# CARDINAL/32 words, low word first). Prints p50 and p95 in milliseconds. Runs on a private display
# (scripts/with-display) so no desktop is disturbed:
#   scripts/with-display bench/pin_open.sh build/release/lumetra-studio 30
set -euo pipefail

studio=${1:-build/release/lumetra-studio}
runs=${2:-30}
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pin-open-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$(dirname "${BASH_SOURCE[0]}")/make_png.py" 1920 1080 "$work/big.png"

times=()
for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    mkdir -p "$work/data"
    start=$(date +%s%3N)
    BRIVANTA_DATA_DIR="$work/data" "$studio" --pin-file "$work/big.png" --at 0,0 &
    pid=$!
    prepared=""
    for ((t = 0; t < 500; t++)); do
        [[ -n "$prepared" ]] && break
        for win in $(xdotool search --pid "$pid" 2>/dev/null); do
            words=$(xprop -id "$win" Brivanta.Pin.PreparedUnixMs 2>/dev/null | sed -n 's/.* = \([0-9]*\), \([0-9]*\)$/\1 \2/p')
            if [[ -n "$words" ]]; then
                read -r low high <<<"$words"
                prepared=$((high * 4294967296 + low))
            fi
        done
        [[ -z "$prepared" ]] && sleep 0.01
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n "$prepared" ]] && times+=($((prepared - start)))
done

printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "no pin presented"; exit 1 }
    p50 = v[int((NR - 1) * 0.50) + 1]; p95 = v[int((NR - 1) * 0.95) + 1]
    printf "pin open, 1920x1080 PNG: %d runs, p50 %d ms, p95 %d ms\n", NR, p50, p95 }'
