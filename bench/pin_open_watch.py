#!/usr/bin/env python3
# pin_open_watch.py PNG WIDTH HEIGHT RUNS STUDIO
#
# The second X client of bench/pin_open.sh: it times, as a user sees it, how long a program takes
# from its start to the picture on screen. Each run starts the program with the PNG at the
# screen's top-left and polls three pixels of the root window (inside near the top-left, the
# middle, and near the bottom-right corner) until they show the picture's colours, then ends the
# program and waits until the pixels are gone again. Rounds alternate, in one run of the display:
#   - lumetra-studio --pin-file into a data folder of its own (the first pin: the workspace
#     database is created);
#   - lumetra-studio --pin-file into a copy of a workspace that already holds a pin (the everyday
#     case);
#   - feh, borderless at the same place.
# Prints p50 and p95 in milliseconds for each, and the pin's p95 over feh's.
import os
import shutil
import sys
import tempfile

from run_stats import report  # beside this script
from x_root_pixels import pixel, time_until_shown

png, width, height, runs, studio = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]


# make_png.py's picture: byte i of every row is (i * 7) & 255, so column x is R, G, B =
# 21x, 21x + 7, 21x + 14 (mod 256), the same on every row.
def expected(x):
    r, g, b = (21 * x) & 255, (21 * x + 7) & 255, (21 * x + 14) & 255
    return (b, g, r)


points = [(40, 40), (width // 2, height // 2), (width - 8, height - 8)]


def shown():
    return all(pixel(x, y) == expected(x) for x, y in points)


def time_one(command, env=None):
    return time_until_shown(command, env, shown)


work = tempfile.mkdtemp(prefix="lumetra-pin-open-watch-")
try:
    def pin(data):
        env = dict(os.environ, BRIVANTA_DATA_DIR=data)
        return time_one([studio, "--pin-file", png, "--at", "0,0"], env)

    kept = os.path.join(work, "kept")
    os.makedirs(kept)
    pin(kept)  # the workspace the everyday runs copy: it holds one pin
    times = {"lumetra, new workspace": [], "lumetra, existing workspace": [], "feh": []}
    for _ in range(runs):
        data = os.path.join(work, "data")
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        times["lumetra, new workspace"].append(pin(data))
        shutil.rmtree(data)
        shutil.copytree(kept, data)
        times["lumetra, existing workspace"].append(pin(data))
        times["feh"].append(time_one(["feh", "--borderless", "--geometry", f"{width}x{height}+0+0", png]))
finally:
    shutil.rmtree(work, ignore_errors=True)


p95 = report(f"pin open to pixels on screen, {width}x{height} PNG", times)
if "feh" in p95:
    for what in ("lumetra, new workspace", "lumetra, existing workspace"):
        if what in p95:
            print(f"{what}: p95 {p95[what] / p95['feh']:.2f} x feh's")
