#!/usr/bin/env bash
# gif_vs_ffmpeg.sh [RUNS]
#
# Makes a 3 s test pattern with ffmpeg (testsrc2, 640 × 360, 30 fps, H.264 in MP4) and converts it
# to a 10 fps GIF twice per run, in alternation: with `lumetra-cli --convert-gif clip.mp4 --output
# o.gif --gif-fps 10` and with ffmpeg's two-pass palettegen/paletteuse at the same size and rate.
# Prints the median whole-process wall time of each, the file sizes and their ratio (goal: ours at
# most 1.1× ffmpeg's size, at most ffmpeg's time), the frame count and delays ImageMagick reads
# from our file, and the worst per-frame mean colour error of our GIF against the source frames
# (goal: below 3 %). Needs the release build (cmake --build --preset release), ffmpeg and
# ImageMagick (scripts/install-deps.sh installs both).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs="${1:-5}"
cli="$root/build/release/lumetra-cli"
[[ -x "$cli" && -x "$root/build/release/lumetra-cli-ocr" ]] ||
    { echo "build the release programs first (cmake --build --preset release)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=640x360:rate=30:duration=3 -pix_fmt yuv420p -c:v libx264 clip.mp4

ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    rm -f ours.gif theirs.gif
    start=$(date +%s.%N)
    "$cli" --convert-gif clip.mp4 --output ours.gif --gif-fps 10 >report.json
    ours+=("$(echo "$(date +%s.%N) - $start" | bc)")
    start=$(date +%s.%N)
    ffmpeg -loglevel error -i clip.mp4 -filter_complex \
        "fps=10,split[a][b];[a]palettegen=max_colors=256[p];[b][p]paletteuse" theirs.gif
    theirs+=("$(echo "$(date +%s.%N) - $start" | bc)")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours_size=$(stat -c %s ours.gif)
theirs_size=$(stat -c %s theirs.gif)
printf 'wall time (median of %d)  lumetra-cli %.3f s   ffmpeg %.3f s   ratio %.2f\n' "$runs" \
    "$(median "${ours[@]}")" "$(median "${theirs[@]}")" \
    "$(echo "$(median "${ours[@]}") / $(median "${theirs[@]}")" | bc -l)"
printf 'file size                lumetra-cli %d B   ffmpeg %d B   ratio %.2f\n' "$ours_size" "$theirs_size" \
    "$(echo "$ours_size / $theirs_size" | bc -l)"
echo "frames and delays (ImageMagick): $(identify -format '%T ' ours.gif | wc -w) frames, delays $(identify -format '%T ' ours.gif | tr ' ' '\n' | sort -u | tr '\n' ' ')"

# Source frames at 10 fps against our GIF's frames as shown (coalesced).
mkdir source shown
ffmpeg -loglevel error -i clip.mp4 -vf fps=10 source/%03d.png
convert ours.gif -coalesce shown/%03d.png
worst=0
n=0
for frame in source/*.png; do
    index=$(basename "$frame" .png)
    shown_frame=$(printf 'shown/%03d.png' $((10#$index - 1)))
    [[ -f "$shown_frame" ]] || continue
    # compare exits 1 when the images differ at all, which they do.
    error=$( (compare -metric MAE "$frame" "$shown_frame" null: 2>&1 || true) | sed -E 's/.*\((.*)\).*/\1/')
    worst=$(echo "if ($error > $worst) $error else $worst" | bc -l)
    n=$((n + 1))
done
printf 'mean colour error        worst of %d frames %.2f %%\n' "$n" "$(echo "$worst * 100" | bc -l)"
