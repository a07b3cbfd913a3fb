#!/usr/bin/env bash
# The main job: installs what is missing, builds the optimised programs and runs the console
# program, on a private virtual display when there is no X display. With no arguments it captures
# the display under the pointer to a PNG file under target/ and says where it went; any arguments
# are passed to the console program unchanged.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh
[[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

program="$root/build/release/lumetra-cli"
runner=()
[[ -z "${DISPLAY:-}" ]] && runner=(scripts/with-display)

if [[ $# -gt 0 ]]; then
    exec "${runner[@]}" "$program" "$@"
fi

mkdir -p "$root/target"
shot="$root/target/capture-$(date +%Y%m%d-%H%M%S).png"
"${runner[@]}" "$program" --output "$shot"
echo "截图已保存 / capture saved: $shot"
