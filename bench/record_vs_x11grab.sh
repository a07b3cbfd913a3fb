#!/usr/bin/env bash
# record_vs_x11grab.sh [SECONDS]
#
# On a private 1920×1080 display showing a terminal that prints the time ten times a second,
# records the whole display at 30 fps for SECONDS (default 10) twice: through the recording engine
# (record_probe.cpp) and with `ffmpeg -f x11grab` using the same encoder settings (libx264
# veryfast, zerolatency, no B-frames, one key frame a second, the same bitrate). Prints each one's
# CPU seconds (user + system, whole process) per second of video, and the frames each wrote (the
# slots of SECONDS at 30 fps that got no frame were dropped).
# Needs the release build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-10}
probe="$root/build/release/bench/lumetra_record_bench"
[[ -x "$probe" ]] || { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec "$root/scripts/with-display" bash -c '
    set -euo pipefail
    probe=$1 seconds=$2 work=$3
    xterm -geometry 200x60+0+0 -e sh -c "while :; do date +%T.%N; sleep 0.1; done" &
    sleep 1.5
    echo "lumetra : $("$probe" "$seconds" "$work/ours.mp4")"
    # 30 × 1920 × 1080 × 0.16 bit/s, as the recording engine picks.
    /usr/bin/time -f "%U %S" -o "$work/ffmpeg.time" ffmpeg -loglevel error -y -f x11grab -framerate 30 \
        -video_size 1920x1080 -i "$DISPLAY" -t "$seconds" -c:v libx264 -preset veryfast -tune zerolatency \
        -bf 0 -g 30 -b:v 9953280 -pix_fmt yuv420p "$work/theirs.mp4"
    read -r user system <"$work/ffmpeg.time"
    frames=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 "$work/theirs.mp4")
    echo "ffmpeg  : frames $frames of $((seconds * 30))  cpu $(echo "($user + $system) / $seconds" | bc -l | xargs printf "%.3f") s per video second"
    kill %1 2>/dev/null || true
' _ "$probe" "$seconds" "$work"
