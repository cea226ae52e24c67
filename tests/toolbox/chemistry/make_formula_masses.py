#!/usr/bin/python3
"""Writes formula_masses.txt: monoisotopic, average and most-abundant masses
of a few formulas from the isotopes of Debian's python3-periodictable (the
source of the built-in isotope table), plus the mass percentage of each
element. Average masses weigh the isotope masses by their abundances.

Run by hand: /usr/bin/python3 make_formula_masses.py > formula_masses.txt
Lines: "M <formula> <monoisotopic> <average> <most abundant>" and
"P <formula> <symbol> <mass percentage>", tab-separated.
"""
import periodictable

FORMULAS = ["H2O", "C6H12O6", "C8H10N4O2", "C257H383N65O77S6", "CH4", "NaCl", "CHCl3", "Fe2S3O12"]


def natural(element):
    return [iso for iso in element if iso.abundance > 0]


def isotopic_average(element):
    """The abundance-weighted mean of the isotope masses (the package's
    element.mass is the rounded standard atomic weight)."""
    isotopes = natural(element)
    total = sum(i.abundance for i in isotopes)
    return sum(i.abundance * i.mass for i in isotopes) / total


for text in FORMULAS:
    formula = periodictable.formula(text)
    mono = 0.0
    most = 0.0
    for element, count in formula.atoms.items():
        isotopes = natural(element)
        mono += count * min(isotopes, key=lambda i: i.mass).mass
        most += count * max(isotopes, key=lambda i: i.abundance).mass
    average = sum(count * isotopic_average(element) for element, count in formula.atoms.items())
    print(f"M\t{text}\t{mono!r}\t{average!r}\t{most!r}")
    for element, count in formula.atoms.items():
        share = 100.0 * count * isotopic_average(element) / average
        print(f"P\t{text}\t{element.symbol}\t{share!r}")
