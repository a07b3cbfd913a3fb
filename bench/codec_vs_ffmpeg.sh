#!/usr/bin/env bash
# codec_vs_ffmpeg.sh [BUILD]
#
# Runs `lumetra-cli --record-codec-benchmark` once (two synthetic cases, four encodes each) and
# prints, per case and encoder mode, the median of init + writes + finalise over its trials, with
# the median decode rate of its files. Beside it, ffmpeg's libx264 encodes the same frames (our
# first 1080p and odd-size files decoded to raw BGRA beforehand, outside the timing) at the same
# size, rate and bitrate, as a whole process, three times: the median wall time. Needs the
# release build (cmake --build --preset release) or the build folder given, ffmpeg and python3.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${1:-$root/build/release}"
cli="$build/lumetra-cli"
[[ -x "$cli" && -x "$build/lumetra-cli-ocr" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
summary=$("$cli" --record-codec-benchmark)
report=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["report"])' "$summary")
folder=$(dirname "$report")

python3 - "$report" <<'PY'
import json, statistics, sys
report = json.load(open(sys.argv[1]))
for case in report["cases"]:
    name = case["case"]["name"]
    for mode in ("legacy", "auto"):
        trials = [t for t in case["trials"] if t["mode"] == mode and "write_total_ms" in t]
        if not trials:
            print(f"{name:18} {mode:6}  no trial opened")
            continue
        encode = statistics.median(t["init_ms"] + t["write_total_ms"] + t["finish_ms"] for t in trials)
        decode = statistics.median(d["continuous_decode_processing_fps"] or 0 for t in trials for d in t["decoder_results"])
        print(f"{name:18} {mode:6}  encode {encode:8.1f} ms  decode {decode:7.1f} frames/s")
PY

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for spec in "1080p 1920x1080 12000000" "odd-source-non16 796x530 8000000"; do
    read -r name size bitrate <<<"$spec"
    ffmpeg -loglevel error -i "$folder/$name-0-legacy.mp4" -f rawvideo -pix_fmt bgra frames.raw
    times=()
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgra -s "$size" -r 30 -i frames.raw \
            -c:v libx264 -b:v "$bitrate" -pix_fmt yuv420p ffmpeg.mp4
        times+=("$(echo "($(date +%s.%N) - $start) * 1000" | bc)")
    done
    printf '%-18s ffmpeg  encode %8.1f ms  (whole process, median of 3)\n' "$name" "$(median "${times[@]}")"
    rm -f frames.raw
done
