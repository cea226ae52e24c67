#!/usr/bin/python3
"""Times the SciPy peer of bench_toolbox_numerics_profiles: curve_fit (method
'lm', MINPACK) of three Gaussians to 201 noisy points from the same start,
with and without the Jacobian, and a NumPy Gaussian over 1,000,000 points:

    /usr/bin/python3 bench/peers/profile_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import timeit

import numpy as np
from scipy import optimize

x = np.arange(201) * 0.1
truth = (100.0, 6.0, 0.8, 60.0, 8.5, 1.1, 30.0, 14.0, 0.6)
start = (90.0, 5.8, 1.0, 50.0, 8.8, 1.0, 35.0, 13.8, 0.8)


def model(x, *p):
    y = np.zeros_like(x)
    for k in range(0, len(p), 3):
        y = y + p[k] * np.exp(-0.5 * ((x - p[k + 1]) / p[k + 2]) ** 2)
    return y


def jacobian(x, *p):
    cols = []
    for k in range(0, len(p), 3):
        z = (x - p[k + 1]) / p[k + 2]
        e = np.exp(-0.5 * z * z)
        cols += [e, p[k] * e * z / p[k + 2], p[k] * e * z * z / p[k + 2]]
    return np.array(cols).T


y = model(x, *truth) + np.random.default_rng(5).normal(0.0, 1.0, x.size)
axis = 1000.0 + 1e-4 * np.arange(1_000_000)


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e3


kw = dict(p0=start, method="lm", ftol=1e-10, xtol=1e-10, gtol=0.0, maxfev=2000)
print(f"curve_fit with Jacobian: {best(lambda: optimize.curve_fit(model, x, y, jac=jacobian, **kw), 20) * 1e3:.0f} us")
print(f"curve_fit, differences: {best(lambda: optimize.curve_fit(model, x, y, **kw), 20) * 1e3:.0f} us")
print(f"numpy Gaussian 1e6: {best(lambda: 100.0 * np.exp(-0.5 * ((axis - 1050.0) / 10.0) ** 2), 5):.2f} ms")
