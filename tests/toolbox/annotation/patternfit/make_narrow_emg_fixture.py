#!/usr/bin/python3
"""Reference lines of the EMG pattern model for narrow tails.

Writes narrow_emg_fixture.inc: one EMG line of unit area (sigma 1.2,
centre 30.3) on the points 0..59 for tau = sigma / 30, sigma / 38,
sigma / 100 and sigma / 10,000 (the model's lower clamp), each point taken
where the model's exponent sigma^2 / (2 tau^2) - (x - centre) / tau exceeds
-15 and 0 elsewhere. The values are the EMG density evaluated with mpmath
at 60 digits; scipy.stats.exponnorm.pdf is printed beside them as a check
(it carries a cancellation of order sigma^2 / tau^2 in its exponent, so it
is less accurate at the clamp).

Run: /usr/bin/python3 make_narrow_emg_fixture.py > narrow_emg_fixture.inc
"""
import mpmath
import numpy as np
from scipy.stats import exponnorm

mpmath.mp.dps = 60
POINTS = 60
SIGMA = 1.2
CENTRE = 30.3
RATIOS = (30.0, 38.0, 100.0, 1e4)


def emg(x, centre, sigma, tau):
    lam = 1 / mpmath.mpf(tau)
    s = mpmath.mpf(sigma)
    d = mpmath.mpf(x) - mpmath.mpf(centre)
    e = s * s * lam * lam / 2 - lam * d
    if not e > -15:
        return mpmath.mpf(0)
    u = (s * lam - d / s) / mpmath.sqrt(2)
    return lam / 2 * mpmath.exp(e) * mpmath.erfc(u)


print("// Made by make_narrow_emg_fixture.py (mpmath, scipy); do not edit.")
print(f"inline constexpr double kNarrowSigma = {SIGMA!r};")
print(f"inline constexpr double kNarrowCentre = {CENTRE!r};")
print(f"inline constexpr double kNarrowRatios[] = {{{', '.join(repr(r) for r in RATIOS)}}};")
print("inline const double kNarrowLines[][%d] = {" % POINTS)
for ratio in RATIOS:
    tau = SIGMA / ratio
    values = [emg(float(i), CENTRE, SIGMA, tau) for i in range(POINTS)]
    check = exponnorm.pdf(np.arange(POINTS, dtype=float), tau / SIGMA, loc=CENTRE, scale=SIGMA)
    for v, c in zip(values, check):
        if v == 0:
            continue
        assert abs(float(v) - c) <= 1e-6 * max(abs(c), 1e-300) + 1e-300, (ratio, v, c)
    print("    {" + ", ".join(repr(float(v)) for v in values) + "},")
print("};")
