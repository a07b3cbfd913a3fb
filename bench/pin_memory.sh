#!/usr/bin/env bash
# pin_memory.sh [CYCLES] [WARM]
#
# The memory pins cost, on a private 1920×1080 display with openbox and a tray host (trayer), with
# a 1920×1080 PNG (see pin_memory_probe.cpp):
#   - an idle pin process showing it: VmRSS (target ≤ 60 MiB);
#   - CYCLES (default 1000) pins opened through the resident program's pin request and closed,
#     after WARM (default 30) cycles to settle: the growth of the resident's VmRSS and of the pin
#     workspace on disk (target ≤ 1 MiB each);
#   - CYCLES pins opened and closed in one process beside a kept one (pin_host_cycles_probe.cpp):
#     its VmRSS, heap in use and descriptors, so a leak of the pin window's own code shows.
# Needs the release build:
#   cmake --build --preset release --target lumetra lumetra-studio lumetra_pin_memory_bench \
#       lumetra_pin_host_cycles_bench && bench/pin_memory.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cycles=${1:-1000}
warm=${2:-30}
build="$root/build/release"
[[ -x "$build/lumetra" && -x "$build/lumetra-studio" && -x "$build/bench/lumetra_pin_memory_bench" &&
   -x "$build/bench/lumetra_pin_host_cycles_bench" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pin-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$root/bench/make_png.py" 1920 1080 "$work/pin.png"
"$root/scripts/with-display" bash -c '
    trayer --edge bottom --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
    for _ in $(seq 1 100); do xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && break; sleep 0.05; done
    sleep 0.3
    "$0" "$@"
' "$build/bench/lumetra_pin_memory_bench" "$build/lumetra" "$build/lumetra-studio" "$work/pin.png" "$cycles" "$warm"
[[ "$cycles" -gt 0 ]] && "$root/scripts/with-display" "$build/bench/lumetra_pin_host_cycles_bench" "$cycles" "$warm"
