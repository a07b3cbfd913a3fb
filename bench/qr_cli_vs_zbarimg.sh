#!/usr/bin/env bash
# qr_cli_vs_zbarimg.sh [CLI...]
#
# Paints the 288 images of qr_paint_codes.cpp (8 payload kinds: ASCII, UTF-8 and Latin-1 bytes
# without ECI, ECI 3, 20 and 26, Kanji mode, Shift-JIS bytes without ECI; 4 module sizes; short
# and long; inverted; noisy; and on a 1920 × 1080 screen of text) and reads each with
# `lumetra-cli --qr-self-test` and with `zbarimg --raw`, in alternation. A read is right when the
# tool exits 0 and prints exactly the painted text, wrong when it exits 0 with another text.
# Prints both per payload kind, the totals, and the median wall time of a whole process for the
# codes alone, the screens and all images. CLI defaults to the release build's lumetra-cli; with
# several (say, builds before and after a change), each is read in turn on the same images and
# gets its own column, numbered in the order given.
# Needs zbarimg (Debian zbar-tools, in deb-packages.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
clis=("$@")
[[ ${#clis[@]} -gt 0 ]] || clis=("$root/build/release/lumetra-cli")
for cli in "${clis[@]}"; do
    [[ -x "$cli" ]] || { echo "$cli is missing: build the release programs first (cmake --build --preset release)" >&2; exit 2; }
done
command -v zbarimg >/dev/null || { echo "zbarimg is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++23 -I "$root/src" "$root/bench/qr_paint_codes.cpp" \
    "$root/src/selftest/qr_fixture.cpp" -lqrencode -lpng -o "$work/qr_paint_codes"
"$work/qr_paint_codes" "$work/codes"

python3 - "$work/codes" "${clis[@]}" <<'PY'
import collections, os, statistics, subprocess, sys, time
folder, clis = sys.argv[1], sys.argv[2:]
expected = {}
with open(os.path.join(folder, "expected.tsv")) as table:
    for line in table:
        name, text = line.rstrip("\n").split("\t")
        expected[name] = bytes.fromhex(text)
prefix = "二维码识别：".encode()
tools = {}
for number, cli in enumerate(clis, 1):
    name = "lumetra-cli" if len(clis) == 1 else f"lumetra-cli {number}"
    tools[name] = lambda path, cli=cli: [cli, "--qr-self-test", path]
    if len(clis) > 1:
        print(f"{name}: {cli}")
tools["zbarimg"] = lambda path: ["zbarimg", "--quiet", "--raw", path]
def text_of(name, output):
    output = output[:-1] if output.endswith(b"\n") else output
    if name.startswith("lumetra-cli"):
        return output[len(prefix):] if output.startswith(prefix) else None
    return output
times = {name: collections.defaultdict(list) for name in tools}
counts = {name: collections.defaultdict(collections.Counter) for name in tools}
for file in sorted(expected):
    kind = file.split("_")[1]
    path = os.path.join(folder, file)
    for name, command in tools.items():
        start = time.perf_counter()
        run = subprocess.run(command(path), capture_output=True)
        elapsed = time.perf_counter() - start
        group = "screens" if file.endswith("_screen.png") else "codes alone"
        times[name][group].append(elapsed)
        times[name]["all images"].append(elapsed)
        if run.returncode != 0:
            verdict = "none"
        else:
            verdict = "right" if text_of(name, run.stdout) == expected[file] else "wrong"
            if verdict == "wrong":
                print(f"{name} wrong on {file}: {run.stdout[:80]!r}", file=sys.stderr)
        counts[name][kind][verdict] += 1
        counts[name]["all"][verdict] += 1
kinds = sorted({file.split("_")[1] for file in expected}) + ["all"]
print(f"{'kind':<8}" + "".join(f"{name + ' right/wrong':>30}" for name in tools))
for kind in kinds:
    cells = []
    for name in tools:
        c = counts[name][kind]
        total = sum(c.values())
        cells.append(f"{c['right']:>4}/{total:<4} {100 * c['right'] / total:5.1f} %  {c['wrong']:>3} wrong")
    print(f"{kind:<8}" + "".join(f"{cell:>30}" for cell in cells))
print(f"{'median wall ms':<16}" + "".join(f"{name:>16}" for name in tools))
for group in ("codes alone", "screens", "all images"):
    cells = "".join(f"{statistics.median(times[name][group]) * 1000:>16.1f}" for name in tools)
    print(f"{group + f' ({len(times[next(iter(tools))][group])})':<16}{cells}")
PY
