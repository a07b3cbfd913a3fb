#!/usr/bin/env python3
# text_pin_restore_watch.py STUDIO RUNS KIB
#
# The X client of bench/text_pin_restore.sh: how long a text pin takes to come back as a user sees
# it. A text of about KIB KiB (one long paragraph) goes on the clipboard and is pinned at the screen's
# top-left; once its record holds the text the process is killed, which leaves the workspace a
# restore finds. Each run copies that workspace, starts `lumetra-studio --pin-session-restore`
# and polls the root window until the pin's first line of text is drawn (dark pixels in its top
# left corner on the white canvas, shrunk as the pin is to fit the screen), then ends the program and waits for the pixels to go. The
# same is timed for pinning the clipboard's text afresh, the text pin's open beside its restore.
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

studio, runs, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_root_pixels import grab, time_until_shown  # noqa: E402
from run_stats import percentile  # noqa: E402

# A pin at (0, 0) shrunk to fit the screen still shows its first lines in this corner.
AREA = (0, 0, 160, 160)


def text_shown():
    x, y, w, h = AREA
    data = grab(x, y, w, h)
    if data is None:
        return False
    white = dark = 0
    for i in range(0, w * h * 4, 4):
        b, g, r = data[i], data[i + 1], data[i + 2]
        if b > 240 and g > 240 and r > 240:
            white += 1
        elif b < 180 and g < 180 and r < 180:
            dark += 1
    # The white canvas with ink on it, not an empty desktop.
    return white > w * h // 3 and dark > 20


def time_one(command, env=None):
    return time_until_shown(command, env, text_shown)


def record_has_text(data):
    for folder, _, files in os.walk(data):
        if "library.sqlite3" not in files:
            continue
        try:
            with sqlite3.connect(f"file:{os.path.join(folder, 'library.sqlite3')}?mode=ro", uri=True) as db:
                rows = db.execute("SELECT document_json FROM pin_documents").fetchall()
        except sqlite3.Error:
            continue
        if any(row[0] and '"text":{' in str(row[0]) for row in rows):
            return True
    return False


line = "Lumetra 文字贴图 restore words 0123456789 "
text = line * max(1, kib * 1024 // len(line.encode()))
work = tempfile.mkdtemp(prefix="lumetra-text-pin-restore-")
try:
    owner = subprocess.Popen(["xclip", "-selection", "clipboard"], stdin=subprocess.PIPE)
    owner.communicate(text.encode())
    kept = os.path.join(work, "kept")
    os.makedirs(kept)
    env = dict(os.environ, BRIVANTA_DATA_DIR=kept)
    first = subprocess.Popen([studio, "--pin-clipboard", "--at", "0,0"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    until = time.monotonic() + 20
    while time.monotonic() < until and not record_has_text(kept):
        time.sleep(0.05)
    first.kill()
    first.wait()
    if not record_has_text(kept):
        sys.exit("the text pin's record never held its text")
    times = {"restore": [], "open from the clipboard": []}
    for _ in range(runs):
        data = os.path.join(work, "data")
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(kept, data)
        env = dict(os.environ, BRIVANTA_DATA_DIR=data)
        times["restore"].append(time_one([studio, "--pin-session-restore"], env))
        shutil.rmtree(data)
        os.makedirs(data)
        times["open from the clipboard"].append(time_one([studio, "--pin-clipboard", "--at", "0,0"], env))
finally:
    shutil.rmtree(work, ignore_errors=True)


for what, values in times.items():
    done = sorted(v for v in values if v is not None)
    if not done:
        print(f"text pin {what}: never on screen")
        continue
    print(f"text pin of {len(text.encode()) // 1024} KiB, {what} to text on screen: {len(done)} of {len(values)} runs, "
          f"p50 {percentile(done, 0.5):.0f} ms, p95 {percentile(done, 0.95):.0f} ms")
