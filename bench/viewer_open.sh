#!/usr/bin/env bash
# viewer_open.sh [STUDIO] [RUNS]
#
# The image viewer as a user feels it, on a private display (see viewer_open_watch.py):
#   - open to first frame of a 3840×2160 PNG, `lumetra-studio --view-image` beside feh showing the
#     same file in a window of the same size, in the same run;
#   - the next image of the folder (another 3840×2160 PNG) after → once the viewer had time to
#     decode it in advance;
#   - the peak resident memory of the viewer process opening a 30000×20000 PNG (a sampled preview)
#     and zooming in to 100 % (full pixels of the part shown).
#   cmake --build --preset release --target lumetra-studio && bench/viewer_open.sh build/release/lumetra-studio 20
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
studio=$(realpath "${1:-$root/build/release/lumetra-studio}")
runs=${2:-20}
command -v feh >/dev/null || { echo "feh is needed for the comparison (scripts/install-deps.sh)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is needed to press the keys (scripts/install-deps.sh)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-viewer-open-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/pictures" "$work/huge"
"$root/bench/make_png.py" 3840 2160 "$work/pictures/a.png"
"$root/bench/make_png.py" 3840 2160 "$work/pictures/b.png" 100
"$root/bench/make_png.py" 30000 20000 "$work/huge/huge.png"
"$root/scripts/with-display" python3 "$root/bench/viewer_open_watch.py" "$work" "$runs" "$studio"
