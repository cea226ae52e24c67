#!/usr/bin/python3
"""Peer figure for BM_MonoisotopicMassesOfTexts: a short Python parser of
the same 100,000 compact formula texts (one regular expression for element
and count, one dictionary of monoisotopic masses). Run by hand:
/usr/bin/python3 bench/peers/formula_mass_peer.py"""
import re
import time

MASSES = {"C": 12.0, "H": 1.00782503223, "N": 14.00307400443, "O": 15.99491461957, "S": 31.9720711744}
TOKEN = re.compile(r"([A-Z][a-z]?)(\d*)")

texts = [f"C{10 + i % 90}H{20 + i % 150}N{1 + i % 17}O{1 + i % 23}S{1 + i % 3}" for i in range(100000)]


def mass(text):
    return sum(MASSES[symbol] * (int(count) if count else 1) for symbol, count in TOKEN.findall(text))


best = None
for _ in range(5):
    start = time.perf_counter()
    total = 0.0
    for text in texts:
        total += mass(text)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(f"python parser: {best * 1000:.1f} ms for {len(texts)} texts (best of 5), total {total:.6f}")
