#!/usr/bin/env bash
# pin_start_libraries.sh [STUDIO]
#
# What the dynamic loader does for one pin start: `lumetra-studio --pin-file` with the pin
# benchmarks' 1280×720 PNG on a private display (scripts/with-display), with the loader's own
# accounting (LD_DEBUG=files,statistics). Prints how many shared objects the start maps (those the
# program names and their dependencies, then those opened with dlopen while the pin opens, by
# name) and the loader's start-up cycles and relocations. Beside bench/pin_open.sh, which times the
# same start as a user sees it:
#   cmake --build --preset release --target lumetra-studio && bench/pin_start_libraries.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
studio=$(realpath "${1:-$root/build/release/lumetra-studio}")
work=$(mktemp -d "${TMPDIR:-/tmp}/lumetra-pin-libraries-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$root/bench/make_png.py" 1280 720 "$work/pin.png"
mkdir "$work/data" "$work/loader"
# The pin stays open until ended; two seconds cover its start on a busy machine.
cat >"$work/run.sh" <<RUN
#!/usr/bin/env bash
BRIVANTA_DATA_DIR="$work/data" LD_DEBUG=files,statistics LD_DEBUG_OUTPUT="$work/loader/ld" \
    "$studio" --pin-file "$work/pin.png" --at 0,0 >/dev/null 2>&1 &
pin=\$!
sleep 2
kill "\$pin"
wait "\$pin" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
"$root/scripts/with-display" "$work/run.sh"

python3 - "$work/loader" <<'PY'
import glob, re, sys
# The studio's own process: the one whose log holds its start-up statistics.
for log in glob.glob(sys.argv[1] + "/ld.*"):
    text = open(log, errors="replace").read()
    if "runtime linker statistics" not in text:
        continue
    mapped = re.findall(r"file=(\S+) \[0\];  generating link map", text)
    opened = sorted(set(re.findall(r"file=(\S+) \[0\];  dynamically loaded by", text)))
    cycles = re.search(r"total startup time in dynamic loader: (\d+) cycles", text)
    relocations = re.search(r"number of relocations: (\d+)", text)
    print(f"shared objects mapped: {len(set(mapped))}, of them opened with dlopen: {len(opened)}")
    for name in opened:
        print(f"  dlopen: {name}")
    if cycles and relocations:
        print(f"loader start-up: {int(cycles.group(1)) / 1e6:.1f} M cycles, {relocations.group(1)} relocations")
    break
else:
    sys.exit("the studio's loader statistics were not written")
PY
