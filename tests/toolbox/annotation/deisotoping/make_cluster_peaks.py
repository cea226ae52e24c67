#!/usr/bin/python3
"""Writes cluster_peaks.txt, the peak list of the end-to-end deisotoping test.

Run by hand (never by the build) with Debian's python3-numpy installed:

    /usr/bin/python3 make_cluster_peaks.py > cluster_peaks.txt

Peptide-like isotope clusters: molecules of 800 to 8000 Da built from the
default averaged building block (C 4.9384 N 1.3577 O 1.4773 S 0.0417
H 7.7583, counts rounded to whole atoms), their isotope distributions by
convolution of the elements' isotope distributions (natural abundances and
masses from the NIST tables), peaks grouped by nucleon number at their
probability-weighted mean masses, charges 1 to 4, protonated. Some clusters
overlap in m/z; overlapping peaks closer than half a peak width are merged
into one peak (summed intensity, intensity-weighted mass). Noise peaks of low
signal-to-noise lie between them.

Rows (blank-separated):
  cluster MONO_MZ CHARGE HEIGHT   one generated cluster: monoisotopic m/z
  peak MZ INTENSITY SN FWHM AREA  the peak list, ascending m/z
"""

import numpy as np

PROTON = 1.00727646688
BLOCK = {"C": 4.9384, "N": 1.3577, "O": 1.4773, "S": 0.0417, "H": 7.7583}
# (mass, abundance) by nucleon number above the lightest isotope.
ISOTOPES = {
    "C": [(12.0, 0.9893), (13.00335483507, 0.0107)],
    "H": [(1.00782503223, 0.999885), (2.01410177812, 0.000115)],
    "N": [(14.00307400443, 0.99636), (15.00010889888, 0.00364)],
    "O": [(15.99491461957, 0.99757), (16.99913175650, 0.00038), (17.99915961286, 0.00205)],
    "S": [(31.9720711744, 0.9499), (32.9714589098, 0.0075), (33.967867004, 0.0425), (None, 0.0),
          (35.96708071, 0.0001)],
}
NOISE = 10.0
RESOLUTION = 20000.0


def element_distribution(symbol):
    """Probability and probability x mass arrays by nucleon shift."""
    iso = ISOTOPES[symbol]
    p = np.array([a for _, a in iso])
    pm = np.array([(m if m is not None else 0.0) * a for m, a in iso])
    return p, pm


def convolve(a, b, keep=60):
    p = np.convolve(a[0], b[0])[:keep]
    pm = (np.convolve(a[1], b[0]) + np.convolve(a[0], b[1]))[:keep]
    return p, pm


def power(dist, n):
    result = (np.array([1.0]), np.array([0.0]))
    base = dist
    while n > 0:
        if n & 1:
            result = convolve(result, base)
        base = convolve(base, base)
        n >>= 1
    return result


def composition(mass):
    unit = sum(c * ISOTOPES[s][0][0] for s, c in BLOCK.items())
    units = mass / unit
    return {s: int(round(c * units)) for s, c in BLOCK.items()}


def cluster(mass):
    """Neutral isotope peaks (mean masses, relative heights) of the block
    molecule near `mass`, and its monoisotopic mass."""
    counts = composition(mass)
    total = (np.array([1.0]), np.array([0.0]))
    mono = 0.0
    for s, n in counts.items():
        total = convolve(total, power(element_distribution(s), n))
        mono += n * ISOTOPES[s][0][0]
    p, pm = total
    means = pm / np.where(p > 0, p, 1.0)
    heights = p / p.max()
    keep = heights >= 0.01
    last = np.max(np.nonzero(keep)[0])
    first = np.min(np.nonzero(keep)[0])
    return mono, means[first:last + 1], heights[first:last + 1], first


def main():
    rng = np.random.RandomState(20261228)
    clusters = []
    # Neutral masses spread over 800 to 8000 Da, charges 1 to 4, with m/z
    # kept between 400 and 4000.
    masses = np.exp(np.linspace(np.log(800.0), np.log(8000.0), 20))
    for k, M in enumerate(masses):
        M += rng.uniform(-20.0, 20.0)
        z = [1, 2, 3, 4][k % 4]
        while (M + z * PROTON) / z > 4000.0:
            z += 1
        while z > 1 and (M + z * PROTON) / z < 400.0:
            z -= 1
        clusters.append((M, z, rng.uniform(300.0, 5000.0)))
    # Overlapping pairs: a second cluster of another charge whose envelope
    # starts inside the first's.
    for M, z, h in list(clusters[2:14:4]):
        mz = (M + z * PROTON) / z
        z2 = 1 if z != 1 else 2
        M2 = (mz + 0.4) * z2 - z2 * PROTON
        clusters.append((M2, z2, 0.6 * h))

    peaks = []
    truth = []
    for M, z, h in clusters:
        mono, means, heights, first = cluster(M)
        if first != 0:
            raise SystemExit("monoisotopic peak below 1 %")
        mono_mz = (mono + z * PROTON) / z
        truth.append((mono_mz, z, h))
        for m, y in zip(means, heights):
            mz = (m + z * PROTON) / z
            mz *= 1.0 + rng.uniform(-0.5e-6, 0.5e-6)
            peaks.append([mz, h * y])
    # Noise peaks between the clusters, signal-to-noise 0.5 to 2.5.
    for mz in rng.uniform(400.0, 4000.0, 80):
        peaks.append([mz, NOISE * rng.uniform(0.5, 2.5)])

    peaks.sort()
    merged = []
    for mz, y in peaks:
        if merged and mz - merged[-1][0] < 0.5 * merged[-1][0] / RESOLUTION:
            m0, y0 = merged[-1]
            merged[-1] = [(m0 * y0 + mz * y) / (y0 + y), y0 + y]
        else:
            merged.append([mz, y])

    print("# made by make_cluster_peaks.py")
    for mono_mz, z, h in sorted(truth):
        print("cluster %.8f %d %.4f" % (mono_mz, z, h))
    for mz, y in merged:
        fwhm = mz / RESOLUTION
        print("peak %.8f %.6f %.6f %.8f %.8f" % (mz, y, y / NOISE, fwhm, 1.0645 * y * fwhm))


if __name__ == "__main__":
    main()
