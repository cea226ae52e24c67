#!/usr/bin/python3
"""Times the PyWavelets peer of the WaveletDenoise benchmark in
bench_toolbox_wavelets on the same 1,000,000 points (a slow sine with two
fixed ripples): zero padding to 2^20, wavedec with coif2 ("Coiflet 4" of the
bank) in periodization mode over 2 and 8 levels, a hard threshold of each
detail level at the median of its magnitudes, and waverec:

    /usr/bin/python3 bench/peers/wavelet_peers.py

Needs python3-pywt and python3-numpy (Debian); nothing in the build runs it.
"""
import timeit

import numpy as np
import pywt

POINTS = 1_000_000
t = np.arange(POINTS, dtype=float)
signal = 100.0 + 10.0 * np.sin(t * 1e-3) + 0.5 * np.sin(1.7 * t) + 0.3 * np.cos(2.9 * t)


def denoise(levels):
    x = np.pad(signal, (0, (1 << 20) - POINTS))
    coefficients = pywt.wavedec(x, "coif2", mode="periodization", level=levels)
    for i in range(1, len(coefficients)):
        d = coefficients[i]
        coefficients[i] = pywt.threshold(d, np.median(np.abs(d)), mode="hard")
    return pywt.waverec(coefficients, "coif2", mode="periodization")[:POINTS]


for levels in (2, 8):
    best = min(timeit.repeat(lambda: denoise(levels), number=3, repeat=5)) / 3 * 1e3
    print(f"pywt wavedec + threshold + waverec, {levels} levels: {best:.1f} ms")
