#!/usr/bin/python3
"""Times the SciPy and NumPy peers of bench_toolbox_numerics_filters on 1,000,000
points of the same kind of signal (a slow sine plus unit noise):

    /usr/bin/python3 bench/peers/numerics_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import timeit

import numpy as np
from scipy import ndimage

POINTS = 1_000_000
WINDOW = 101

rng = np.random.default_rng(5)
signal = 100.0 + 10.0 * np.sin(np.arange(POINTS) * 1e-3) + rng.normal(0.0, 1.0, POINTS)
k = int(0.9 * POINTS + 0.5) - 1


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e3


print(f"maximum_filter1d w {WINDOW}: {best(lambda: ndimage.maximum_filter1d(signal, WINDOW, mode='nearest'), 5):.2f} ms")
print(f"median_filter w {WINDOW}: {best(lambda: ndimage.median_filter(signal, WINDOW, mode='nearest'), 1):.1f} ms")
print(f"partition (p 0.9): {best(lambda: np.partition(signal, k)[k], 5):.2f} ms")
