#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang-19 into build/fuzz (or FUZZ_BUILD, so that
# a long run keeps its programs while the targets are rebuilt), replays every kept
# regression input (tests/fuzz/regressions/<target>/), then runs each target from its saved
# corpus (tests/fuzz/corpus/<target>/) for FUZZ_SECONDS (default 20), FUZZ_JOBS targets at a time
# (default: half the processors). Fails on any crash, sanitizer report, leak or time-out; the
# inputs that caused them stay in build/fuzz/crashes/ until the next run. At the end it prints
# each target's executions and coverage. A long run goes on after a failure and fails at the end.
#
#   scripts/run-fuzzers.sh                  the CI run (the ctest label `fuzz`)
#   scripts/run-fuzzers.sh --hours 2        a long run: each target fuzzes for two hours
#   scripts/run-fuzzers.sh --hours 1 --total   one hour in all, shared among the targets
#   scripts/run-fuzzers.sh pin_records      only the targets named (`<name>` or `<name>_fuzz`)
set -euo pipefail
# One group, read whole before it runs: a long run is not thrown off when this file is edited.
{
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${FUZZ_BUILD:-$root/build/fuzz}"
seconds="${FUZZ_SECONDS:-20}"
processors=$(nproc)
jobs="${FUZZ_JOBS:-$(( processors > 1 ? processors / 2 : 1 ))}"
hours=""
share_total=0
only=()
while (( $# )); do
    case "$1" in
        --hours) hours="$2"; shift 2 ;;
        --total) share_total=1; shift ;;
        -h|--help) sed -n '2,13p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) only+=("${1%_fuzz}_fuzz"); shift ;;
    esac
done

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -- -j "${FUZZ_BUILD_JOBS:-4}" >"$build/build.log" 2>&1 || {
    tail -n 40 "$build/build.log" >&2
    exit 1
}

targets=()
for program in "$build"/*_fuzz; do
    name=$(basename "$program")
    if (( ${#only[@]} )) && [[ ! " ${only[*]} " == *" $name "* ]]; then continue; fi
    targets+=("$name")
done
if [[ -n "$hours" ]]; then
    seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
    if (( share_total )); then
        # Every target gets the same share of the total, running `jobs` at a time.
        rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
        seconds=$(( seconds / rounds ))
    fi
fi

# The options of every run: a slow input (10 s) or more than 2 GiB counts as a failure, and so
# does a leak (AddressSanitizer's leak check is on by default).
options=(-rss_limit_mb=2048 -timeout=10 -print_final_stats=1)
if [[ -n "$hours" ]]; then
    # A long run goes on past a failure, in a forked worker, and keeps every failing input.
    options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
# The failing inputs of this run only.
rm -rf "$build/crashes"
mkdir -p "$build/crashes"
# The targets that read files write them in memory when they can: a store's writes sync.
scratch=$(mktemp -d "$( [[ -d /dev/shm ]] && echo /dev/shm || echo "$build")/lumetra-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Replays a target's kept regression inputs, then fuzzes it from its saved corpus. Each target has
# its own temporary folder for the targets that write the files they read.
run_target() {
    local name=$1 log="$build/$1.log" status=0
    local work="$build/corpus/$name" tmp="$scratch/$name"
    local regressions="$root/tests/fuzz/regressions/$name" seeds="$root/tests/fuzz/corpus/$name"
    mkdir -p "$work" "$tmp"
    : >"$log"
    if [[ -d "$regressions" ]] && [[ -n "$(ls -A "$regressions")" ]]; then
        TMPDIR="$tmp" "$build/$name" "${options[@]}" "$regressions"/* >>"$log" 2>&1 || status=1
    fi
    if (( status == 0 )); then
        local corpora=("$work")
        [[ -d "$seeds" ]] && corpora+=("$seeds")
        TMPDIR="$tmp" "$build/$name" "${options[@]}" -max_total_time="$seconds" \
            -artifact_prefix="$build/crashes/$name-" "${corpora[@]}" >>"$log" 2>&1 || status=1
    fi
    rm -rf "$tmp"
    if (( status != 0 )); then
        echo "run-fuzzers: $name failed; see $log" >&2
        grep -E -m 20 'ERROR|SUMMARY|==[0-9]+==|deadly|Test unit written' "$log" >&2 || tail -n 30 "$log" >&2
        return 1
    fi
}

status=0
running=0
for name in "${targets[@]}"; do
    if (( running >= jobs )); then
        wait -n || status=1
        running=$(( running - 1 ))
    fi
    run_target "$name" &
    running=$(( running + 1 ))
done
while (( running > 0 )); do
    wait -n || status=1
    running=$(( running - 1 ))
done

# Executions, coverage (edges) and features, and the corpus size from libFuzzer's last status
# line ("#<executions> ... cov: ft: corp:"); the failing inputs kept.
printf '%-22s %14s %8s %8s %8s %8s\n' target executions edges features corpus failures
for name in "${targets[@]}"; do
    log="$build/$name.log"
    runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | awk '{ print $2 + 0 }')
    features=$(grep -oE 'ft: [0-9]+' "$log" | tail -n 1 | awk '{ print $2 + 0 }')
    corpus=$(grep -oE 'corp: [0-9]+' "$log" | tail -n 1 | awk '{ print $2 + 0 }')
    failures=$(find "$build/crashes" -name "$name-*" | wc -l)
    printf '%-22s %14s %8s %8s %8s %8s\n' "$name" "${runs:-0}" "${edges:-0}" "${features:-0}" "${corpus:-0}" \
        "$failures"
done
(( failures_total = $(find "$build/crashes" -type f | wc -l) )) || true
(( failures_total == 0 )) || status=1
exit "$status"
}
