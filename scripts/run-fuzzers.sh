#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang-19 into build/fuzz and runs each for a
# short while (FUZZ_SECONDS, default 10), starting from its saved corpus
# (tests/fuzz/corpus/<target>/, when present). A crash input stays in build/fuzz/crashes/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/fuzz"
seconds="${FUZZ_SECONDS:-10}"

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null

mkdir -p "$build/crashes"
status=0
for target in "$build"/*_fuzz; do
    name=$(basename "$target")
    work="$build/corpus/$name"
    mkdir -p "$work"
    seeds=()
    [[ -d "$root/tests/fuzz/corpus/$name" ]] && seeds+=("$root/tests/fuzz/corpus/$name")
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$build/crashes/$name-" "$work" "${seeds[@]}" >"$build/$name.log" 2>&1; then
        echo "run-fuzzers: $name failed; see $build/$name.log" >&2
        tail -n 30 "$build/$name.log" >&2
        status=1
    fi
done
exit "$status"
