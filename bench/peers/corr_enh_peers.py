#!/usr/bin/python3
"""Times a SciPy peak-picking pipeline beside the correlation-enhanced finder
(type 7) of bench_toolbox_sum_peak_finder, on the same 1,000,000-point
profile: the benchmark writes the profile ("profile.txt") and the peaks of
its type-7 search ("corr_enh_peaks.txt", one mass per line) into a folder,
and this script runs a baseline (scipy.ndimage.grey_opening, a flat element
of 401 points), a Gaussian smoothing of sigma 10 points
(scipy.ndimage.gaussian_filter1d, as the finder's enhancing smoothing) and
scipy.signal.find_peaks five MAD noise widths above the median of the
smoothed profile, at least 10 points apart. It prints the best of five times of the
whole pipeline and of each step, and how the two peak lists agree (peaks
matched within three points). Nothing is asserted. The pipeline's time goes
into the folder as well ("scipy_pipeline_ms.txt"): run the benchmark again
with the same KORU_SUM_FINDER_EXPORT, and its type-7 row reports that time
(scipy_ms) and the ratio of its own to it (ratio_to_scipy), so that both
come from the same minute.

    KORU_SUM_FINDER_EXPORT=/tmp/sum_finder \\
        build/release/bench/bench_toolbox_sum_peak_finder --benchmark_filter=CorrEnh
    /usr/bin/python3 bench/peers/corr_enh_peers.py /tmp/sum_finder
    KORU_SUM_FINDER_EXPORT=/tmp/sum_finder \\
        build/release/bench/bench_toolbox_sum_peak_finder --benchmark_filter=CorrEnh

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs
it.
"""
import os
import sys
import time

import numpy as np
from scipy.ndimage import gaussian_filter1d, grey_opening
from scipy.signal import find_peaks

folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("KORU_SUM_FINDER_EXPORT", "")
if not folder:
    sys.exit("give the folder the benchmark wrote (or set KORU_SUM_FINDER_EXPORT)")
profile = np.loadtxt(os.path.join(folder, "profile.txt"))
masses = profile[:, 0]
y = profile[:, 1]
ours = np.sort(np.loadtxt(os.path.join(folder, "corr_enh_peaks.txt"), ndmin=1))


def baseline(v):
    return v - grey_opening(v, size=401, mode="nearest")


def smooth(v):
    return gaussian_filter1d(v, 10.0, mode="nearest")


def pick(v):
    level = np.median(v)
    noise = 1.4826 * np.median(np.abs(v - level))
    return find_peaks(v, height=level + 5.0 * noise, distance=10)[0]


def pipeline():
    return pick(smooth(baseline(y)))


def best(f, repeats=5):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times) * 1e3


corrected = baseline(y)
smoothed = smooth(corrected)
whole = best(pipeline)
print(f"SciPy pipeline (grey_opening 401, gaussian_filter1d sigma 10, find_peaks): {whole:.0f} ms")
# The benchmark's type-7 row reads this figure and reports its ratio to it.
with open(os.path.join(folder, "scipy_pipeline_ms.txt"), "w") as out:
    out.write(f"{whole:.3f}\n")
print(f"  baseline {best(lambda: baseline(y)):.0f} ms, smoothing {best(lambda: smooth(corrected)):.0f} ms, "
      f"find_peaks {best(lambda: pick(smoothed)):.0f} ms")
theirs = masses[pipeline()]
spacing = (masses[-1] - masses[0]) / (len(masses) - 1)
matched = sum(1 for m in ours if theirs.size and np.min(np.abs(theirs - m)) <= 3 * spacing)
print(f"peaks: type 7 {ours.size}, SciPy {theirs.size}, type-7 peaks matched by SciPy {matched}")
