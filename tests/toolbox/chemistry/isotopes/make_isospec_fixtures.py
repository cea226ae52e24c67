#!/usr/bin/python3
"""Writes isospec_fixtures.txt, the reference isotope patterns of the isotope
distribution tests.

Run by hand (never by the build) with Debian's python3-isospec and
python3-numpy installed:

    /usr/bin/python3 make_isospec_fixtures.py > isospec_fixtures.txt

IsoSpec is fed the isotope masses and abundances of this library's built-in
table (toolbox/chemistry/data/BuiltInElements.inc, normalised per element as
the table does on load), not IsoSpec's own tables, so that the algorithms are
compared and not two sets of isotope data.

Rows (blank-separated):
  binned  FORMULA SHIFT HEIGHT MEANMASS
      IsoSpec's isotopologues covering 1 - 1e-12 of the probability, binned
      by nominal shift above the lightest isotopologue, heights normalised to
      the largest bin, mean masses weighted by probability.
  fine    FORMULA T MASS PROBABILITY
      IsoSpec's isotopologues with probability above T^2 (threshold
      generator, absolute), merged within 1e-6 u, ascending mass.
  blockdist NAME N K VALUE
      the unit-mass distribution (sum 1) of a building-block composition with
      fractional counts, by the transform step with amplitudes to the power
      count and phases summed as count x phase on [-pi/2, 3pi/2) (numpy).
  blockpeak NAME MASS HEIGHT
      the unit-mass clusters of that composition at their mean masses from
      the reduced distributions (threshold 1e-4), by the same transforms.
  exactbin FORMULA SHIFT PROBABILITY
      an exact convolution of the nominal distributions (numpy), for the
      formulas whose distribution sits far above index 0.
  relative FORMULA T MASS INTENSITY
      IsoSpec's isotopologues whose probability relative to the most
      probable one is above T (threshold generator, relative), merged within
      1e-6 u, ascending mass: the fine structure at a resolution that merges
      nothing.
"""
import math
import os
import re
import sys

import numpy as np
import IsoSpecPy

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "..", "..", "..", "toolbox", "chemistry", "data", "BuiltInElements.inc")

FORMULAS = ["H2O", "C6H12O6", "C8H10N4O2", "CCl4", "C4H12Sn", "C43H66N12O12S2", "C222H349N61O66S2"]
FINE_THRESHOLDS = {"C222H349N61O66S2": 0.01}
EXACT = ["U8", "Ba16O16", "C100"]
RELATIVE = ["H2O", "C6H12O6", "C8H10N4O2", "CCl4", "C4H12Sn", "C43H66N12O12S2"]
RELATIVE_THRESHOLD = 0.001
# Averagine-like building block (C 4.9384 H 7.7583 N 1.3577 O 1.4773 S
# 0.0417 per 111.1254 u) scaled to about 5 kDa.
BLOCKS = {"averagine5k": [("C", 222.228), ("H", 349.1235), ("N", 61.0965), ("O", 66.4785), ("S", 1.8765)]}


def read_table():
    text = open(TABLE).read()
    body = text.split("kBuiltInIsotopes[] = {", 1)[1].split("};", 1)[0]
    elements = {}
    for block in re.split(r"\n\s*// ", "\n" + body)[1:]:
        head, _, rest = block.partition("\n")
        symbol, span = head.split()
        first = int(span.split("-")[0])
        pairs = re.findall(r"\{([-0-9.e+]+), ([-0-9.e+]+)\}", rest)
        isotopes = [(first + i, float(m), float(a)) for i, (m, a) in enumerate(pairs)]
        total = sum(a for _, _, a in isotopes)
        elements[symbol] = [(n, m, a / total) for n, m, a in isotopes if a > 0.0]
    return elements


def parse(formula):
    return [(s, int(c) if c else 1) for s, c in re.findall(r"([A-Z][a-z]?)(\d*)", formula)]


def isospec(formula, elements, kind, value):
    parts = parse(formula)
    counts = [c for _, c in parts]
    masses = [[m for _, m, _ in elements[s]] for s, _ in parts]
    probs = [[a for _, _, a in elements[s]] for s, _ in parts]
    if kind == "total":
        return IsoSpecPy.IsoTotalProb(prob_to_cover=value, atomCounts=counts, isotopeMasses=masses,
                                      isotopeProbabilities=probs, get_confs=True)
    return IsoSpecPy.IsoThreshold(threshold=value, absolute=True, atomCounts=counts, isotopeMasses=masses,
                                  isotopeProbabilities=probs, get_confs=True)


def binned(formula, elements):
    parts = parse(formula)
    shifts = [[n - elements[s][0][0] for n, _, _ in elements[s]] for s, _ in parts]
    gen = isospec(formula, elements, "total", 1.0 - 1e-12)
    bins = {}
    for mass, prob, conf in zip(gen.masses, gen.probs, gen.confs):
        shift = sum(sum(k * c for k, c in zip(shifts[e], conf[e])) for e in range(len(parts)))
        p, w = bins.get(shift, (0.0, 0.0))
        bins[shift] = (p + prob, w + prob * mass)
    top = max(p for p, _ in bins.values())
    return [(k, bins[k][0] / top, bins[k][1] / bins[k][0]) for k in sorted(bins)]


def merged_peaks(gen):
    """The generator's isotopologues in ascending mass, merged within 1e-6 u."""
    merged = []
    for mass, prob in sorted(zip(gen.masses, gen.probs)):
        if merged and abs(mass - merged[-1][0]) < 1e-6:
            merged[-1][1] += prob
        else:
            merged.append([mass, prob])
    return merged


def fine(formula, elements, t):
    merged = merged_peaks(isospec(formula, elements, "threshold", t * t))
    return [(m, p) for m, p in merged if p > t * t]


def relative(formula, elements, t):
    parts = parse(formula)
    counts = [c for _, c in parts]
    masses = [[m for _, m, _ in elements[s]] for s, _ in parts]
    probs = [[a for _, _, a in elements[s]] for s, _ in parts]
    merged = merged_peaks(IsoSpecPy.IsoThreshold(threshold=t / 2, absolute=False, atomCounts=counts,
                                                 isotopeMasses=masses, isotopeProbabilities=probs))
    top = max(p for _, p in merged)
    return [(m, p / top) for m, p in merged if p / top > t]


def phase(re_, im_):
    out = np.where(re_ > 0, np.arctan(np.divide(im_, re_, out=np.zeros_like(im_), where=re_ != 0)), 0.0)
    out = np.where(re_ < 0, np.arctan(np.divide(im_, re_, out=np.zeros_like(im_), where=re_ != 0)) + math.pi, out)
    out = np.where(re_ == 0, np.where(im_ > 0, math.pi / 2, -math.pi / 2), out)
    return out


def element_spectrum(symbol, elements, n):
    x = np.zeros(n)
    base = elements[symbol][0][0]
    for nominal, _, a in elements[symbol]:
        x[nominal - base] = a
    return np.fft.fft(x)


def power(spectrum, count):
    return np.abs(spectrum) ** count, count * phase(spectrum.real, spectrum.imag)


def backward(amplitude, ph):
    n = len(amplitude)
    return np.real(np.fft.ifft(amplitude * np.exp(1j * ph))) * n


def block_fixture(name, parts, elements):
    variance = 0.0
    for s, c in parts:
        iso = elements[s]
        mean = sum(m * a for _, m, a in iso)
        variance += c * sum(a * (m - mean) ** 2 for _, m, a in iso)
    n = 1
    while n < int(25 * math.sqrt(variance + 1) + 0.5):
        n *= 2
    spectra = {s: element_spectrum(s, elements, n) for s, _ in parts}
    amp = np.ones(n)
    ph = np.zeros(n)
    for s, c in parts:
        a, p = power(spectra[s], c)
        amp *= a
        ph += p
    whole = backward(amp, ph)
    whole /= whole.sum()
    rows = [("blockdist", name, n, k, whole[k]) for k in range(n)]
    defects = np.zeros(n)
    for s, c in parts:
        amp_r = np.ones(n)
        ph_r = np.zeros(n)
        for s2, c2 in parts:
            a, p = power(spectra[s2], c2 - 1.0 if s2 == s else c2)
            amp_r *= a
            ph_r += p
        reduced = backward(amp_r, ph_r)
        reduced /= reduced.sum()
        base = elements[s][0][0]
        for nominal, mass, a in elements[s]:
            shift = nominal - base
            for k in range(n - shift):
                j = k + shift
                if whole[j] > 1e-12:
                    defects[j] += (mass - nominal) * a * c * reduced[k] / whole[j]
    m0 = sum(c * math.floor(elements[s][0][1] + 0.5) for s, c in parts)
    top = whole.max()
    for j in range(n):
        h = whole[j] / top
        if h > 1e-4:
            rows.append(("blockpeak", name, m0 + j + defects[j], h))
    return rows


def exact_bins(formula, elements):
    total = np.array([1.0])
    for s, c in parse(formula):
        base = elements[s][0][0]
        single = np.zeros(elements[s][-1][0] - base + 1)
        for nominal, _, a in elements[s]:
            single[nominal - base] = a
        for _ in range(c):
            total = np.convolve(total, single)
    return [(k, p) for k, p in enumerate(total) if p > 1e-12]


def main():
    elements = read_table()
    out = sys.stdout
    out.write("# Generated by make_isospec_fixtures.py with IsoSpecPy %s; do not edit.\n"
              % getattr(IsoSpecPy, "__version__", "2"))
    for formula in FORMULAS:
        for k, h, m in binned(formula, elements):
            out.write("binned %s %d %.17g %.17g\n" % (formula, k, h, m))
    for formula in FORMULAS:
        t = FINE_THRESHOLDS.get(formula, 0.001)
        for m, p in fine(formula, elements, t):
            out.write("fine %s %.17g %.17g %.17g\n" % (formula, t, m, p))
    for name, parts in BLOCKS.items():
        for row in block_fixture(name, parts, elements):
            out.write(" ".join(str(v) if isinstance(v, (str, int)) else "%.17g" % v for v in row) + "\n")
    for formula in EXACT:
        for k, p in exact_bins(formula, elements):
            out.write("exactbin %s %d %.17g\n" % (formula, k, p))
    for formula in RELATIVE:
        for m, p in relative(formula, elements, RELATIVE_THRESHOLD):
            out.write("relative %s %.17g %.17g %.17g\n" % (formula, RELATIVE_THRESHOLD, m, p))


if __name__ == "__main__":
    main()
