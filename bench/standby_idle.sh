#!/usr/bin/env bash
# standby_idle.sh [ROUNDS] [SECONDS]
#
# The wake-ups of a waiting standby capture process on a private 1920×1080 display, ROUNDS spans
# (default 3) of SECONDS (default 10) each, beside `sleep` measured over the same spans: the
# context switches of the whole process from /proc (see standby_idle_probe.cpp). Needs the
# release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-3}
seconds=${2:-10}
build="$root/build/release"
[[ -x "$build/lumetra-studio" && -x "$build/bench/lumetra_standby_idle_bench" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
exec "$root/scripts/with-display" "$build/bench/lumetra_standby_idle_bench" "$build/lumetra-studio" "$rounds" "$seconds"
