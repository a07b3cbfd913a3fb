#!/usr/bin/env bash
# standby_idle.sh [ROUNDS] [SECONDS]
#
# The wake-ups of the idle processes of the tray road on a private 1920×1080 display, ROUNDS spans
# (default 3) of SECONDS (default 10) each, beside `sleep` measured over the same spans:
#  - a waiting standby capture process (see standby_idle_probe.cpp; needs the bench build);
#  - the resident itself (`lumetra --tray`, with the standby worker it keeps ready), from the
#    context switches of all its threads in /proc.
# Needs the release build; LUMETRA_BUILD names another build folder (the resident part needs no
# bench programs).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-3}
seconds=${2:-10}
build=${LUMETRA_BUILD:-"$root/build/release"}
[[ -x "$build/lumetra-studio" && -x "$build/lumetra" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
if [[ -x "$build/bench/lumetra_standby_idle_bench" ]]; then
    "$root/scripts/with-display" "$build/bench/lumetra_standby_idle_bench" "$build/lumetra-studio" "$rounds" "$seconds"
else
    echo "standby: skipped (no $build/bench/lumetra_standby_idle_bench)"
fi
exec "$root/scripts/with-display" bash -c '
    build=$1 rounds=$2 seconds=$3
    switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk "/^(non)?voluntary_ctxt_switches:/ { s += \$2 } END { print s + 0 }"; }
    data=$(mktemp -d)
    BRIVANTA_DATA_DIR=$data BRIVANTA_QA_NO_RESIDENT_NOTIFY=1 "$build/lumetra" --tray >"$data/log" 2>&1 &
    resident=$!
    sleep 100000 &
    anchor=$!
    # Settled first: the standby worker starts and reports ready.
    sleep 5
    rates=() anchors=()
    for _ in $(seq 1 "$rounds"); do
        r0=$(switches "$resident") a0=$(switches "$anchor") t0=$(date +%s.%N)
        sleep "$seconds"
        r1=$(switches "$resident") a1=$(switches "$anchor") t1=$(date +%s.%N)
        rates+=("$(awk -v a="$r0" -v b="$r1" -v s="$t0" -v e="$t1" "BEGIN { printf \"%.2f\", (b - a) / (e - s) }")")
        anchors+=("$(awk -v a="$a0" -v b="$a1" -v s="$t0" -v e="$t1" "BEGIN { printf \"%.2f\", (b - a) / (e - s) }")")
    done
    echo "resident wake-ups/s over $rounds spans of $seconds s: ${rates[*]}"
    echo "sleep    wake-ups/s over $rounds spans of $seconds s: ${anchors[*]}"
    BRIVANTA_DATA_DIR=$data "$build/lumetra" --exit >/dev/null 2>&1 || kill "$resident"
    wait "$resident" 2>/dev/null || true
    kill "$anchor"
    rm -rf "$data"
' standby-idle "$build" "$rounds" "$seconds"
