#!/usr/bin/python3
"""Reference fit of a synthetic Gaussian isotope pattern.

A pattern of four lines 1.00235 / 2 apart over a linear axis (mass =
1000 + 0.01 i, 1000 points) with Gaussian noise of level 5 is fitted with
the weighted Gaussian pattern model (the amplitude solved inside, weight 4
under the first peak) by scipy.optimize.least_squares on the segment that
the fit cuts. Errors are sqrt(diag((J'J)^-1)) x noise.

Run: /usr/bin/python3 make_fit_fixture.py > fit_fixture.inc
"""
import numpy as np
from scipy.optimize import least_squares

from pattern_fit_reference import segment_window, weighted_gauss_pattern

FIRST, STEP, POINTS, NOISE = 1000.0, 0.01, 1000, 5.0
MONO, CHARGE, HEIGHT, SIGMA = 1003.0, 2, 500.0, 0.03
INTENS = np.array([1.0, 0.8, 0.4, 0.15])
PEAK_MASS, PEAK_WIDTH = 1003.0, 0.07

masses = MONO + np.arange(len(INTENS)) * 1.00235 / CHARGE
axis = FIRST + STEP * np.arange(POINTS)
rng = np.random.default_rng(2026)
y = sum(HEIGHT * I * np.exp(-0.5 * ((axis - m) / SIGMA) ** 2) for m, I in zip(masses, INTENS))
y = y + rng.normal(0.0, NOISE, POINTS)

# The segment: the pattern widened by 6 x 0.424661 x (width + 1) + 0.5.
start, end = segment_window(masses, PEAK_WIDTH, FIRST, STEP, POINTS)
x = np.arange(start, end + 1, dtype=float)
ys = y[start:end + 1]
offsets = (masses - masses[0]) / STEP


def model(params):
    pos, sigma = params
    return weighted_gauss_pattern(x, ys, offsets, INTENS, pos, sigma)


p0 = (masses[0] - FIRST) / STEP
sigma0 = max(PEAK_WIDTH * 0.4246609001440095 / STEP, 2.857142857142857)
res = least_squares(lambda p: ys - model(p)[0], [p0, sigma0], method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
pos, sigma = res.x
fit, amplitude = model(res.x)
cov = np.linalg.inv(res.jac.T @ res.jac)
height = amplitude * INTENS[0]
s_mass = sigma * STEP


def out(name, value):
    print(f"inline constexpr double {name} = {float(value)!r};")


print("// Made by make_fit_fixture.py (numpy, scipy.optimize.least_squares); do not edit.")
print(f"inline constexpr int kFitPoints = {POINTS};")
print("inline const double kFitY[] = {" + ", ".join(repr(float(v)) for v in y) + "};")
print(f"inline constexpr int kFitStart = {start};")
print(f"inline constexpr int kFitEnd = {end};")
out("kFitPosition", pos)
out("kFitSigma", sigma)
out("kFitHeight", height)
out("kFitArea", np.sqrt(2 * np.pi) * s_mass * height * INTENS.sum())
out("kFitFwhm", 2.35482 * s_mass)
out("kFitPositionError", np.sqrt(cov[0, 0]) * NOISE)
out("kFitSigmaError", np.sqrt(cov[1, 1]) * NOISE)
out("kFitChiSquarePerPoint", np.sum((ys - fit) ** 2) / len(x))
