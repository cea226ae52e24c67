#!/usr/bin/python3
"""Reference values of the isotope-pattern models and one Marquardt step.

Writes pattern_fixture.inc: the Gaussian pattern (unweighted and weighted)
with its amplitude and its forward difference quotients (step 1e-8), the
exponentially modified Gaussian pattern from scipy.stats.exponnorm with its
weighted amplitude, Gauss-Jordan inverses and solutions from numpy.linalg,
and one Marquardt step solved with numpy.linalg.solve.

Run: /usr/bin/python3 make_pattern_fixture.py > pattern_fixture.inc
"""
import numpy as np
from scipy.stats import exponnorm

POINTS = 60
x = np.arange(POINTS, dtype=float)
offsets = np.array([0.0, 10.3, 20.6])
intens = np.array([1.0, 0.6, 0.25])
rng = np.random.default_rng(7)
truth_pos, truth_sigma = 15.0, 2.2
y = sum(120.0 * I * np.exp(-0.5 * ((x - truth_pos - o) / truth_sigma) ** 2) for o, I in zip(offsets, intens))
y = y + rng.normal(0.0, 1.5, POINTS)


def gauss_pattern(p0, sigma, weighted):
    m = np.zeros(POINTS)
    w = np.ones(POINTS)
    for k, (o, I) in enumerate(zip(offsets, intens)):
        z = (x - (p0 + o)) / sigma
        inside = np.abs(z) < 6.0
        m[inside] += np.exp(-z[inside] ** 2 / 2.0) * I
        if weighted and k == 0 and I > 0.3:
            w[inside] = 4.0
    if not weighted:
        w = np.ones(POINTS)
    den = np.sum(w * m * m)
    s = np.sum(w * m * y) / den if abs(den) > 1e-100 else 0.0
    return m * s, s


def gauss_eval(p0, sigma, weighted):
    h = 1e-8
    a, s = gauss_pattern(p0, sigma, weighted)
    pp = p0 + h
    b, _ = gauss_pattern(pp, sigma, weighted)
    ps = sigma + h
    c, _ = gauss_pattern(p0, ps, weighted)
    return a, s, (b - a) * 1e8, (c - a) * 1e8


def emg_pattern(sigma, tau, pos):
    if tau < 1e-4 * sigma:
        tau = 1e-4 * sigma
    lam = 1.0 / tau
    m = np.zeros(POINTS)
    for o, I in zip(offsets, intens):
        d = x - (pos + o)
        e = 0.5 * sigma * sigma * lam * lam - lam * d
        pdf = exponnorm.pdf(x, tau / sigma, loc=pos + o, scale=sigma)
        m += np.where(e > -15.0, pdf, 0.0) * I
    w = np.maximum(y, 0.0)
    den = np.sum(m * w * m)
    s = np.sum(m * w * y) / den if abs(den) > 1e-100 else 0.0
    return m * s, s


def arr(name, values):
    body = ", ".join(repr(float(v)) for v in np.ravel(values))
    print(f"inline const double {name}[] = {{{body}}};")


print("// Made by make_pattern_fixture.py (numpy, scipy); do not edit.")
print(f"inline constexpr int kFixturePoints = {POINTS};")
arr("kFixtureY", y)
arr("kFixtureOffsets", offsets)
arr("kFixtureIntensities", intens)
P0, SIGMA = 15.4, 2.0
print(f"inline constexpr double kFixtureP0 = {P0!r};")
print(f"inline constexpr double kFixtureSigma = {SIGMA!r};")
for name, weighted in (("V1", False), ("V3", True)):
    a, s, dpos, dsig = gauss_eval(P0, SIGMA, weighted)
    arr(f"k{name}Values", a)
    print(f"inline constexpr double k{name}Amplitude = {s!r};")
    arr(f"k{name}DPosition", dpos)
    arr(f"k{name}DSigma", dsig)

EMG = (1.9, 1.3, 14.6)
print(f"inline constexpr double kEmgSigma = {EMG[0]!r};")
print(f"inline constexpr double kEmgTau = {EMG[1]!r};")
print(f"inline constexpr double kEmgPosition = {EMG[2]!r};")
m, s = emg_pattern(*EMG)
arr("kEmgValues", m)
print(f"inline constexpr double kEmgAmplitude = {s!r};")

# Gauss-Jordan against numpy: a 3x3 matrix that needs row interchanges.
A3 = np.array([[0.0, 2.0, 1.0], [1.0, -1.0, 4.0], [3.0, 0.5, -2.0]])
b3 = np.array([1.0, -2.0, 0.5])
arr("kGJ3Matrix", A3)
arr("kGJ3Rhs", b3)
arr("kGJ3Inverse", np.linalg.inv(A3))
arr("kGJ3Solution", np.linalg.solve(A3, b3))
A2 = np.array([[1e-3, 4.0], [2.0, 1.0]])
b2 = np.array([3.0, -1.0])
arr("kGJ2Matrix", A2)
arr("kGJ2Rhs", b2)
arr("kGJ2Inverse", np.linalg.inv(A2))
arr("kGJ2Solution", np.linalg.solve(A2, b2))

# One Marquardt step of the unweighted Gaussian pattern at (P0, SIGMA) with
# lambda 0.001: alpha = J'J, beta = J'(y - f), solved with the scaled
# diagonal.
a, s, dpos, dsig = gauss_eval(P0, SIGMA, False)
J = np.stack([dpos, dsig], axis=1)
alpha = J.T @ J
beta = J.T @ (y - a)
scaled = alpha.copy()
scaled[np.diag_indices(2)] *= 1.001
delta = np.linalg.solve(scaled, beta)
arr("kStepAlpha", alpha)
arr("kStepBeta", beta)
arr("kStepTrial", np.array([P0, SIGMA]) + delta)
print(f"inline constexpr double kStepChiSquare = {float(np.sum((y - a) ** 2))!r};")
