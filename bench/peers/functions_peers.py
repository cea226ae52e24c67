#!/usr/bin/python3
"""Times the SciPy peers of bench_toolbox_functions on the same data: knots
k = 0 .. 999 with y = 10 sin(0.05 k) + 0.1 k, 1,000,000 points evenly from 0
to 999; CubicSpline (natural ends) and Akima1DInterpolator evaluation:

    /usr/bin/python3 bench/peers/functions_peers.py

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import timeit

import numpy as np
from scipy.interpolate import Akima1DInterpolator, CubicSpline

knots = np.arange(1000, dtype=float)
values = 10.0 * np.sin(0.05 * knots) + 0.1 * knots
points = np.linspace(0.0, 999.0, 1_000_000)
spline = CubicSpline(knots, values, bc_type="natural")
akima = Akima1DInterpolator(knots, values)


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e3


print(f"CubicSpline evaluation: {best(lambda: spline(points), 5):.2f} ms")
print(f"Akima1DInterpolator evaluation: {best(lambda: akima(points), 5):.2f} ms")
