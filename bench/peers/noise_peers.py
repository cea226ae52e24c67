#!/usr/bin/python3
"""Times the SciPy peer of bench_toolbox_noise: scipy.ndimage.median_filter
on 1,000,000 points of the same kind of spectrum (Poisson noise around 50
with 3,000 Gaussian peaks). The single-ion estimation's own window over the
benchmark's TOF-like calibration is about 150,000 points, where the peer's
cost per point grows with the window; the script times windows of 1,001 and
2,001 points and states the cost per window point, so that the figure at
the estimation's window can be read off:

    /usr/bin/python3 bench/peers/noise_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import time

import numpy as np
from scipy.ndimage import median_filter

POINTS = 1_000_000
rng = np.random.default_rng(41)
y = rng.poisson(50.0, POINTS).astype(float)
for p in range(3000):
    c = rng.uniform(0, POINTS)
    first = max(0, int(c - 15))
    i = np.arange(first, min(POINTS, first + 30))
    y[i] += np.round((200.0 + 50.0 * (p % 40)) * np.exp(-0.5 * ((i - c) / 4.0) ** 2))

for size in (1001, 2001):
    start = time.perf_counter()
    median_filter(y, size=size, mode="nearest")
    seconds = time.perf_counter() - start
    print(f"median_filter size {size}: {seconds * 1e3:.0f} ms ({seconds * 1e9 / POINTS / size:.2f} ns per window point)")
