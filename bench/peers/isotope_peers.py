#!/usr/bin/python3
"""Times the IsoSpec peers of bench_toolbox_isotopes on the same formulas with
the same isotope data (this library's built-in table, read as the fixture
script of the isotope tests reads it):

    /usr/bin/python3 bench/peers/isotope_peers.py

A threshold generator at the fine structure's output floor (t^2, absolute)
beside method 7, a total-probability generator (1 - 1e-9) beside the
unit-mass methods. Needs python3-isospec and python3-numpy (Debian); nothing
in the build runs it.
"""
import os
import sys
import timeit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "toolbox",
                                "chemistry", "isotopes"))
import make_isospec_fixtures as fx  # noqa: E402

ELEMENTS = fx.read_table()


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e6


for formula, t in (("C8H10N4O2", 0.001), ("C222H349N61O66S2", 0.01)):
    threshold = best(lambda: fx.isospec(formula, ELEMENTS, "threshold", t * t), 20)
    total = best(lambda: fx.isospec(formula, ELEMENTS, "total", 1.0 - 1e-9), 20)
    print(f"{formula}: IsoThreshold {t}^2 {threshold:.1f} us; IsoTotalProb 1-1e-9 {total:.1f} us")
