#!/usr/bin/env python3
# viewer_open_watch.py WORK RUNS STUDIO
#
# The second X client of bench/viewer_open.sh. The viewer's window (1000 × 720) stands in the
# middle of the 1920 × 1080 screen and fits the picture into it; feh gets a borderless window of
# the same size at the same place, scaled down the same way. A picture is on screen once three
# pixels around the screen's middle show neither the root's black nor the viewer's empty
# background. Prints p50 and p95 in milliseconds and the viewer's p95 over feh's, the time from →
# to the next picture, and the viewer's peak resident memory (VmHWM) with the huge picture.
import os
import subprocess
import sys
import time

from run_stats import percentile, report  # beside this script
from x_root_pixels import pixel, stop_and_wait_gone

work, runs, studio = sys.argv[1], int(sys.argv[2]), sys.argv[3]
first = os.path.join(work, "pictures", "a.png")  # its neighbour b.png is the next picture
huge = os.path.join(work, "huge", "huge.png")

points = [(960, 540), (860, 480), (1060, 600)]
empty = {(0, 0, 0), (32, 30, 30), None}  # the root, the viewer's background (B, G, R)


def picture():
    return [pixel(x, y) for x, y in points]


def shown():
    return all(p not in empty for p in picture())


def stop(process):
    stop_and_wait_gone(process, shown)


def wait_until(test, limit, start=None):
    start = time.monotonic() if start is None else start
    while time.monotonic() - start < limit:
        if test():
            return (time.monotonic() - start) * 1000
        time.sleep(0.001)
    return None


def open_time(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = wait_until(shown, 10, start)
    stop(process)
    return seen


def next_time():
    process = subprocess.Popen([studio, "--view-image", first], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = None
    if wait_until(shown, 10) is not None:
        time.sleep(1.5)  # the neighbour's decode in advance
        before = picture()
        pressed = time.monotonic()  # the key's own delivery counts
        subprocess.run(["xdotool", "key", "Right"], check=False)
        took = wait_until(lambda: shown() and picture() != before, 5, pressed)
    stop(process)
    return took


def peak_memory():
    process = subprocess.Popen([studio, "--view-image", huge], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = None
    if wait_until(shown, 60) is not None:
        subprocess.run(["xdotool", "key", "1"], check=False)  # 100 %: full pixels of the middle
        time.sleep(8)
        with open(f"/proc/{process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak = int(line.split()[1]) / 1024
    stop(process)
    return peak


times = {"lumetra-studio --view-image": [], "feh": []}
following = []
for _ in range(runs):
    times["lumetra-studio --view-image"].append(open_time([studio, "--view-image", first]))
    times["feh"].append(open_time(["feh", "--borderless", "--scale-down", "--geometry", "1000x720+460+180", first]))
    following.append(next_time())


p95 = report("open to first frame, 3840x2160 PNG", times)
if len(p95) == 2:
    print(f"viewer: p95 {p95['lumetra-studio --view-image'] / p95['feh']:.2f} x feh's")
done = sorted(v for v in following if v is not None)
if done:
    print(f"→ to the next 3840x2160 PNG, decoded in advance: {len(done)} of {len(following)} runs, "
          f"p50 {percentile(done, 0.5):.0f} ms, p95 {percentile(done, 0.95):.0f} ms")
peak = peak_memory()
print("30000x20000 PNG opened and zoomed to 100 %: " +
      (f"peak resident memory {peak:.0f} MiB" if peak is not None else "never on screen"))
