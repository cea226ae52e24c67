"""What the reference fits of the Gaussian isotope pattern share: the
segment the fit cuts from the data and the weighted Gaussian pattern model.
Used by make_fit_fixture.py and by bench/bench_pattern_fit_scipy.py.
"""
import numpy as np


def segment_window(masses, peak_width, first, step, points):
    """The first and last data index of the fit segment on the axis
    first + step * i: the pattern's lines widened by
    6 x 0.424661 x (peak_width + 1) + 0.5, cut at 0 and points - 1."""
    d = (peak_width + 1.0) * 0.424661 * 6.0
    i1 = int(round((masses[0] - d - 0.5 - first) / step))
    i2 = int(round((masses[-1] + d + 0.5 - first) / step))
    return max(min(i1, i2), 0), min(max(i1, i2), points - 1)


def weighted_gauss_pattern(x, ys, offsets, intens, pos, sigma):
    """The Gaussian pattern at the positions x (lines at pos + offsets, cut
    at 6 sigma) scaled by its amplitude, solved with weight 4 under a first
    line above 0.3 of the pattern; returns the scaled model and the
    amplitude."""
    m = np.zeros_like(x)
    w = np.ones_like(x)
    for k, (o, I) in enumerate(zip(offsets, intens)):
        z = (x - pos - o) / sigma
        inside = np.abs(z) < 6.0
        m[inside] += np.exp(-z[inside] ** 2 / 2.0) * I
        if k == 0 and I > 0.3:
            w[inside] = 4.0
    s = np.sum(w * m * ys) / np.sum(w * m * m)
    return s * m, s
