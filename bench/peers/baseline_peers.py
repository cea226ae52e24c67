#!/usr/bin/python3
"""Times the SciPy peers of bench_toolbox_profile_baselines on 1,000,000
points of the same kind of spectrum (a sloped baseline of 100, sigma 2 noise,
a narrow peak every 333 points): scipy.ndimage.grey_opening with a flat
element of 501 points (the top-hat filter's width model gives 200 to 1,000
points over the benchmark's masses) and median_filter with the running
median's window of 10,001 points (SciPy needs an odd size).

    /usr/bin/python3 bench/peers/baseline_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs
it. MALDIquant (an R package) is not available here.
"""
import time

import numpy as np
from scipy.ndimage import grey_opening, median_filter

POINTS = 1_000_000
rng = np.random.default_rng(29)
y = 100.0 + 1e-5 * np.arange(POINTS) + rng.normal(0.0, 2.0, POINTS)
for c in range(150, POINTS - 3, 333):
    y[c - 1] += 50.0
    y[c] += 100.0
    y[c + 1] += 50.0

for name, run in (("grey_opening size 501", lambda: grey_opening(y, size=501, mode="nearest")),
                  ("median_filter size 10001", lambda: median_filter(y, size=10001, mode="nearest"))):
    start = time.perf_counter()
    run()
    print(f"{name}: {(time.perf_counter() - start) * 1e3:.0f} ms")
