#!/usr/bin/python3
"""Peer figure for BM_FormulaQueries: python3-periodictable parsing and weighing
the same 100,000 formulas (monoisotopic and average mass). Run by hand:
/usr/bin/python3 bench/peer_periodictable_formulas.py"""
import time

import periodictable

texts = [f"C{10 + i % 90}H{20 + i % 150}N{1 + i % 17}O{1 + i % 23}S{1 + i % 3}" for i in range(100000)]

start = time.perf_counter()
total = 0.0
for text in texts:
    formula = periodictable.formula(text)
    mono = 0.0
    for element, count in formula.atoms.items():
        lightest = min((iso for iso in element if iso.abundance > 0), key=lambda iso: iso.mass)
        mono += count * lightest.mass
    total += mono + formula.mass
elapsed = time.perf_counter() - start
print(f"periodictable: {elapsed * 1000:.0f} ms for {len(texts)} formulas, {elapsed / len(texts) * 1e6:.2f} us each")
