#!/usr/bin/env python3
"""Prints the engine's fundamental each half second of a recording (autocorrelation of the mix
low-passed and resampled by sox): engine_pitch.py FILE.wav"""
import array
import subprocess
import sys

RATE = 4410
raw = subprocess.run(["sox", sys.argv[1], "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed",
                      "-", "lowpass", "300"], capture_output=True, check=True).stdout
x = array.array("h", raw)
win = RATE // 2
print("second  pitch-Hz  level")
for start in range(0, len(x) - win, win):
    seg = x[start:start + win]
    mean = sum(seg) / win
    seg = [v - mean for v in seg]
    energy = sum(v * v for v in seg)
    if energy <= 0:
        continue
    best, lag = 0.0, 0
    for L in range(RATE // 150, RATE // 25):  # 25..150 Hz
        c = sum(seg[i] * seg[i + L] for i in range(0, win - L, 2))
        if c > best:
            best, lag = c, L
    level = (energy / win) ** 0.5 / 32768
    print("%5.1f  %7.1f  %.3f" % (start / RATE, RATE / lag if lag else 0, level))
