#!/usr/bin/env bash
# grab_cli_vs_scrot.sh [RUNS]
#
# Times whole-process captures of a busy synthetic desktop to a PNG file: `lumetra-cli --output`
# against `scrot -o` and `maim`, in alternation, RUNS times each (default 15). Prints the median
# wall time, the median peak memory of the whole process and the output size of each tool.
# Runs on a private virtual display when there is no X display. Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-15}
cli="$root/build/release/lumetra-cli"
[[ -x "$cli" ]] || { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
for tool in scrot maim; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

painter="$root/build/release/grab_paint_desktop"
g++ -O2 -std=c++20 "$root/bench/grab_paint_desktop.cpp" -lxcb -o "$painter"

if [[ -z "${DISPLAY:-}" ]]; then
    exec "$root/scripts/with-display" "$0" "$@"
fi

work=$(mktemp -d)
"$painter" >"$work/painted" &
painter_pid=$!
trap 'kill "$painter_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [[ -s "$work/painted" ]] && break; sleep 0.05; done

python3 - "$runs" "$work" "$cli" <<'PY'
import os, statistics, subprocess, sys, time
runs, work, cli = int(sys.argv[1]), sys.argv[2], sys.argv[3]
tools = {
    "lumetra-cli": lambda out: [cli, "--output", out],
    "scrot": lambda out: ["scrot", "-o", out],
    "maim": lambda out: ["maim", out],
}
results = {name: {"wall": [], "rss": [], "bytes": 0} for name in tools}
for _ in range(runs):
    for name, command in tools.items():
        out = os.path.join(work, name + ".png")
        start = time.perf_counter()
        child = subprocess.Popen(command(out), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = (time.perf_counter() - start) * 1000
        if status != 0:
            sys.exit(f"{name} failed with status {status}")
        results[name]["wall"].append(wall)
        results[name]["rss"].append(usage.ru_maxrss / 1024)
        results[name]["bytes"] = os.path.getsize(out)
print(f"{'tool':<12} {'median wall ms':>15} {'median peak MiB':>16} {'output bytes':>13}")
for name, r in results.items():
    print(f"{name:<12} {statistics.median(r['wall']):>15.1f} {statistics.median(r['rss']):>16.1f} {r['bytes']:>13}")
PY
