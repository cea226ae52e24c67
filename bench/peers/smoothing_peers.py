#!/usr/bin/python3
"""Times the SciPy peers of bench_toolbox_smoothing on 1,000,000 points of
the same kind of signal (a slow sine plus unit noise): savgol_filter with
windows 5 and 11 (mode 'interp') and correlate1d with a 401-tap Gaussian:

    /usr/bin/python3 bench/peers/smoothing_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import timeit

import numpy as np
from scipy.ndimage import correlate1d
from scipy.signal import savgol_filter

POINTS = 1_000_000
rng = np.random.default_rng(5)
signal = 100.0 + 10.0 * np.sin(np.arange(POINTS) * 1e-3) + rng.normal(0.0, 1.0, POINTS)
kernel = np.exp(-0.5 * np.arange(-200, 201) ** 2 / 20.0**2)
kernel /= kernel.sum()


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e3


for m in (2, 5):
    t = best(lambda: savgol_filter(signal, 2 * m + 1, 2, mode="interp"), 5)
    print(f"savgol_filter m {m}: {t:.2f} ms")
print(f"correlate1d 401 taps: {best(lambda: correlate1d(signal, kernel, mode='nearest'), 2):.1f} ms")
