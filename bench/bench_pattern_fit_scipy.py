#!/usr/bin/python3
"""The peer of bench_toolbox_pattern_fit: scipy.optimize.least_squares on
the same six-line pattern, segment and start values, with the same three
models (the weighted Gaussian pattern with its amplitude solved inside, the
exponentially modified Gaussian pattern from scipy.stats.exponnorm with
positive-intensity weights, and the two-width pattern whose first peak has
its own position). Prints the mean time of one fit per model.

Run: /usr/bin/python3 bench/bench_pattern_fit_scipy.py
"""
import os
import sys
import time

import numpy as np
from scipy.optimize import least_squares
from scipy.stats import exponnorm

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "toolbox", "annotation",
                                "patternfit"))
from pattern_fit_reference import segment_window, weighted_gauss_pattern  # noqa: E402

POINTS, FIRST, STEP, MONO, SIGMA = 900, 1000.0, 0.02, 1002.0, 0.07
INTENS = np.array([1.0, 0.9, 0.55, 0.25, 0.09, 0.03])
masses = MONO + np.arange(len(INTENS)) * 1.00235 / 2.0
i = np.arange(POINTS)
axis = FIRST + STEP * i
y = sum(500.0 * I * np.exp(-0.5 * ((axis - m) / SIGMA) ** 2) for m, I in zip(masses, INTENS))
y = y + 5.0 * (((i * 7919) % 13) - 6.0) / 6.0

width = 2.35482 * SIGMA
start, end = segment_window(masses, width, FIRST, STEP, POINTS)
x = np.arange(start, end + 1, dtype=float)
ys = y[start:end + 1]
offsets = (masses - masses[0]) / STEP
p0 = (masses[0] - FIRST) / STEP
sigma0 = max(width * 0.4246609001440095 / STEP, 2.857142857142857)


def gauss(params):
    pos, sigma = params
    return weighted_gauss_pattern(x, ys, offsets, INTENS, pos, sigma)[0]


def emg(params):
    pos, sigma, tau = params
    tau = max(tau, 1e-4 * sigma)
    m = sum(I * exponnorm.pdf(x, tau / sigma, loc=pos + o, scale=sigma) for o, I in zip(offsets, INTENS))
    w = np.maximum(ys, 0.0)
    return m * (np.sum(m * w * ys) / np.sum(m * w * m))


def halberd(params):
    group, sigma, first = params
    m = np.zeros_like(x)
    for k, (o, I) in enumerate(zip(offsets, INTENS)):
        c = first if k == 0 else group + o
        m += I / sigma * np.exp(-0.5 * ((x - c) / sigma) ** 2)
    return m * (np.sum(ys * m) / np.sum(m * m))


def fit(model, start_values, bounds):
    return least_squares(lambda p: ys - model(p), start_values, bounds=bounds)


cases = [
    ("model 0 (Gaussian)", gauss, [p0, sigma0], ([-np.inf, 0.35 * sigma0], [np.inf, 1.0 / STEP])),
    ("model 1 (Gaussian, then EMG)", None, None, None),
    ("model 2 (two-width)", halberd, [p0, 0.0849322 / STEP, p0],
     ([p0 - 10, 0.06369915 / STEP, p0 - 10], [p0 + 10, 0.23356355 / STEP, p0 + 10])),
]
print(f"segment {len(x)} points")
for name, model, start_values, bounds in cases:
    runs = 20
    t0 = time.perf_counter()
    for _ in range(runs):
        if model is None:
            g = fit(gauss, [p0, sigma0], ([-np.inf, 0.35 * sigma0], [np.inf, 1.0 / STEP]))
            pos, s = g.x
            r = fit(emg, [pos, s, s], ([pos - 20, 0.2 * s, 1e-5], [pos + 20, 1.5 * s, 2 * s]))
        else:
            r = fit(model, start_values, bounds)
    elapsed = (time.perf_counter() - t0) / runs
    print(f"{name}: {elapsed * 1e6:.0f} us per fit, position {FIRST + STEP * r.x[0]:.5f}")
