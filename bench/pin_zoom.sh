#!/usr/bin/env bash
# pin_zoom.sh [RUNS] [IMAGE_SIZE…]
#
# Wheel zoom on a pin at 4K: on a private 3840×2160 display (scripts/with-display, openbox) a pin of
# a PNG of each IMAGE_SIZE (default 1920x1080, a region's capture, then 3840x2160, the whole
# screen's) opened at 0,0; RUNS (default 200) wheel notches over it, zooming one coarse step out
# and back in turn, each timed from the XTest wheel event to the first frame the pin presents at
# its new size (see pin_zoom_probe.cpp). Target: p95 ≤ 8 ms. Needs the release build:
#   cmake --build --preset release --target lumetra-studio lumetra_pin_zoom_bench && bench/pin_zoom.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-200}
shift $(($# > 0 ? 1 : 0))
if [[ $# -gt 0 ]]; then sizes=("$@"); else sizes=(1920x1080 3840x2160); fi
build="$root/build/release"
[[ -x "$build/lumetra-studio" && -x "$build/bench/lumetra_pin_zoom_bench" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pin-zoom-XXXXXX")
trap 'rm -rf "$work"' EXIT
for size in "${sizes[@]}"; do
    "$root/bench/make_png.py" "${size%x*}" "${size#*x}" "$work/pin.png"
    "$root/scripts/with-display" --size 3840x2160 "$build/bench/lumetra_pin_zoom_bench" "$build/lumetra-studio" "$work/pin.png" "$runs"
done
