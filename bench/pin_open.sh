#!/usr/bin/env bash
# pin_open.sh [STUDIO] [RUNS]
#
# Pin open time as a user sees it: from the start of `lumetra-studio --pin-file` with a 1280×720
# PNG to its pixels on screen, beside feh showing the same file in the same run (see
# pin_open_watch.py). Runs on a private display (scripts/with-display) so no desktop is disturbed:
#   cmake --build --preset release --target lumetra-studio && bench/pin_open.sh build/release/lumetra-studio 30
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
studio=$(realpath "${1:-$root/build/release/lumetra-studio}")
runs=${2:-30}
command -v feh >/dev/null || { echo "feh is needed for the comparison (scripts/install-deps.sh)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pin-open-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$root/bench/make_png.py" 1280 720 "$work/pin.png"
"$root/scripts/with-display" python3 "$root/bench/pin_open_watch.py" "$work/pin.png" 1280 720 "$runs" "$studio"
