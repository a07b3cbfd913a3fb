#!/usr/bin/env bash
# The main job: installs what is missing, builds the optimised programs and runs the console
# program with the given arguments, on a private virtual display when there is no X display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh
[[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

program="$root/build/release/lumetra-cli"
if [[ -z "${DISPLAY:-}" ]]; then
    exec scripts/with-display "$program" "$@"
fi
exec "$program" "$@"
