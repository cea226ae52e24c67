#!/usr/bin/python3
"""Times scipy.optimize.nnls on the cluster matrices of bench_toolbox_deisotoping_pattern_fit
(the pattern fit of a 10,000-peak charge-1 peak list): the whole problem of
each cluster, then the problem over the columns left positive, as the fit
solves them. Write the matrices first, then time them:

    KORU_PATTERN_FIT_MATRICES=/tmp/matrices.txt \\
        build/.../bench/bench_toolbox_deisotoping_pattern_fit --benchmark_filter=ClusterNnls
    /usr/bin/python3 bench/peers/pattern_fit_peers.py /tmp/matrices.txt

Needs python3-scipy and python3-numpy (Debian); nothing in the build runs it.
"""
import sys
import timeit

import numpy as np
from scipy.optimize import nnls


def read(path):
    problems = []
    with open(path) as f:
        lines = iter(f.read().splitlines())
        for header in lines:
            rows, columns = (int(v) for v in header.split())
            a = np.array([[float(v) for v in next(lines).split()] for _ in range(rows)])
            b = np.array([float(v) for v in next(lines).split()])
            problems.append((a.reshape(rows, columns), b))
    return problems


def solve_all(problems):
    for a, b in problems:
        x, _ = nnls(a, b)
        keep = x > 0.0
        if keep.any():
            nnls(a[:, keep], b)


problems = read(sys.argv[1])
best = min(timeit.repeat(lambda: solve_all(problems), number=1, repeat=5))
print(f"scipy.optimize.nnls, {len(problems)} clusters, two solves each: {best * 1e3:.1f} ms "
      f"({10000 / best / 1e3:.1f} k peaks/s)")
