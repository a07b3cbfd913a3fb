#!/usr/bin/env bash
# settings_window_open.sh [RUNS]
#
# The settings window's open time as a user sees it: from the start of `lumetra-studio --settings`
# to its first frame on screen, on a private 1920×1080 display with openbox (see
# settings_window_open_probe.cpp). Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-20}
build="${BUILD:-$root/build/release}"
[[ -x "$build/lumetra-studio" && -x "$build/bench/lumetra_settings_window_open_bench" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
exec "$root/scripts/with-display" "$build/bench/lumetra_settings_window_open_bench" "$build/lumetra-studio" "$runs"
