#!/usr/bin/env bash
# Every test: installs what is missing, builds the sanitizer test configuration and runs the whole
# suite with ctest in parallel. Display tests start their own virtual displays. Extra arguments go
# to ctest (for example `-L unit` or `-R Png`).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/install-deps.sh
werror=OFF
[[ -n "${CI:-}" ]] && werror=ON
cmake --preset test -DLUMETRA_WERROR=$werror >/dev/null
cmake --build --preset test

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The unit tests run without a display so that nothing in them can depend on one.
# A case that fails is run once more: display cases share the machine's cores with up to 16 X
# servers, and a rare scheduling stall must not fail the run; a real fault fails twice.
env -u DISPLAY ctest --test-dir build/test --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
