#!/usr/bin/env bash
# text_pin_restore.sh [STUDIO] [RUNS] [KIB]
#
# A text pin's restore as a user sees it: from the start of `lumetra-studio --pin-session-restore`
# over a workspace holding one text pin of about KIB KiB (default 8: a tall canvas the pin
# shrinks to fit the screen) to its text on screen, beside pinning the same text afresh from the clipboard
# (see text_pin_restore_watch.py). Runs on a private display:
#   cmake --build --preset release --target lumetra-studio && bench/text_pin_restore.sh build/release/lumetra-studio 30
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
studio=$(realpath "${1:-$root/build/release/lumetra-studio}")
runs=${2:-30}
kib=${3:-8}
command -v xclip >/dev/null || { echo "xclip is needed (scripts/install-deps.sh)" >&2; exit 2; }
"$root/scripts/with-display" python3 "$root/bench/text_pin_restore_watch.py" "$studio" "$runs" "$kib"
