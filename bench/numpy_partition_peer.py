#!/usr/bin/env python3
"""Times numpy.partition on 1,000,000 normal values, the packaged peer of the
percentile benchmark in bench_toolbox_core (BM_GetPercentile). The data are
drawn the same way (standard normal); the selection cost does not depend on
the particular draw. Needs python3-numpy; the build never runs it."""
import timeit

import numpy as np

values = np.random.default_rng(12345).standard_normal(1_000_000)
k = int(len(values) * 0.5 + 0.5) - 1
runs = 50
seconds = timeit.timeit(lambda: np.partition(values, k)[k], number=runs) / runs
print(f"numpy.partition of 1,000,000 values: {seconds * 1e3:.2f} ms")
