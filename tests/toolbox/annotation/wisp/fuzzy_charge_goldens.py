#!/usr/bin/env python3
"""Golden cases of the fuzzy charge selection, from the membership formulas
written out independently: a Gaussian plateau 1 on [-0.05, 0.2] falling to
0.5 at -0.085 and 0.225 (mass shift), a Gaussian shoulder 1 at or below 0
and 0.5 at 0.205 (chi-square over the smallest, minus 1), logistic
memberships 0.5 at the scores' mean and 0.05 at the mean minus twice their
root mean square (0.5 when every score is 0), and the compensatory 'and'
0.2 x mean + 0.8 x minimum. Prints, per case, the mass shifts, the scores,
the chosen pattern and whether the charge is determined (best above 0.1 and
no other score above 0.7 of it). The test copies the shifts and verdicts."""
import math

K = 0.849321800288019
LN19 = math.log(19.0)


def plateau(x):
    if -0.05 <= x <= 0.2:
        return 1.0
    if x < -0.05:
        s = K * 0.035
        return math.exp(-0.5 * ((x + 0.05) / s) ** 2)
    s = K * 0.025
    return math.exp(-0.5 * ((x - 0.2) / s) ** 2)


def shoulder(x):
    return 1.0 if x <= 0.0 else math.exp(-0.5 * (x / (K * 0.205)) ** 2)


def logistic(mean, rms, x):
    if rms == 0.0:
        return 0.5
    b = mean - 2.0 * rms
    return 1.0 / (1.0 + math.exp(-(x - mean) * LN19 / (mean - b)))


def select(shifts, chis, a, b):
    n = len(shifts)
    chi_min = min(chis)
    ma, ra = sum(a) / n, math.sqrt(sum(v * v for v in a) / n)
    mb, rb = sum(b) / n, math.sqrt(sum(v * v for v in b) / n)
    scores = []
    for i in range(n):
        mu = [plateau(shifts[i]), shoulder(chis[i] / chi_min - 1.0), logistic(ma, ra, a[i]), logistic(mb, rb, b[i])]
        scores.append(0.2 * sum(mu) / 4.0 + 0.8 * min(mu))
    best, chosen = 0.0, 0
    for i, s in enumerate(scores):
        if s > best:
            best, chosen = s, i
    determined = best > 0.1 and all(i == chosen or s <= 0.7 * best for i, s in enumerate(scores))
    return scores, chosen, determined


def shift_for(g):
    """The mass shift above the plateau whose membership is g."""
    return round(0.2 + K * 0.025 * math.sqrt(-2.0 * math.log(g)), 6)


cases = [
    ("one pattern", [0.0], [1.0], [2.0], [3.0]),
    ("one pattern, all scores 0", [0.0], [1.0], [0.0], [0.0]),
    ("second just below 0.7 of the best", [0.0, shift_for(0.32)], [1.0, 1.0], [1.0, 1.0], [1.0, 1.0]),
    ("second just above 0.7 of the best", [0.0, shift_for(0.35)], [1.0, 1.0], [1.0, 1.0], [1.0, 1.0]),
    ("swapped, below", [shift_for(0.32), 0.0], [1.0, 1.0], [1.0, 1.0], [1.0, 1.0]),
    ("all at or below 0.1", [0.6, 0.5, 0.5], [1.0, 1.0, 1.0], [1.0, 1.0, 1.0], [1.0, 1.0, 1.0]),
]
for name, shifts, chis, a, b in cases:
    scores, chosen, determined = select(shifts, chis, a, b)
    print(f"{name}: shifts {shifts} scores {[round(s, 6) for s in scores]} chosen {chosen} determined {determined}")
