#!/usr/bin/python3
"""Times the SciPy peer of bench_toolbox_peak_models: curve_fit (method 'lm')
of 20 Gaussians (position, width, height each) on 5,000 points from the same
kind of start, with and without the analytic Jacobian, and one evaluation of
the model:

    /usr/bin/python3 bench/peers/peak_model_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import timeit

import numpy as np
from scipy import optimize

PEAKS = 20
x = 0.1 * np.arange(5000)
truth, start = [], []
for i in range(PEAKS):
    c, w, h = 12.5 + 25.0 * i, 1.0 + 0.1 * i, 50.0 + 10.0 * i
    truth += [c, w, h]
    start += [c + 0.3, 1.1 * w, h]


def model(x, *p):
    y = np.zeros_like(x)
    for k in range(0, len(p), 3):
        z = (x - p[k]) / p[k + 1]
        y += p[k + 2] * np.exp(-0.5 * z * z)
    return y


def jacobian(x, *p):
    cols = []
    for k in range(0, len(p), 3):
        z = (x - p[k]) / p[k + 1]
        g = p[k + 2] * np.exp(-0.5 * z * z)
        cols += [g * z / p[k + 1], g * z * z / p[k + 1], g / p[k + 2]]
    return np.array(cols).T


y = model(x, *truth) + np.random.default_rng(5).normal(0.0, 1.0, x.size)


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=3)) / number * 1e3


kw = dict(p0=start, method="lm", ftol=1e-8, xtol=1e-8, gtol=0.0, maxfev=20000)
print(f"model evaluation: {best(lambda: model(x, *truth), 20) * 1e3:.0f} us")
print(f"curve_fit with Jacobian: {best(lambda: optimize.curve_fit(model, x, y, jac=jacobian, **kw), 2):.1f} ms")
print(f"curve_fit, differences: {best(lambda: optimize.curve_fit(model, x, y, **kw), 2):.1f} ms")
