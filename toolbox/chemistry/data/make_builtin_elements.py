#!/usr/bin/python3
"""Generates BuiltInElements.inc, the built-in element and isotope data of the
periodic table.

Run by hand (never by the build) with Debian's python3-periodictable and
python3-qcelemental installed:

    /usr/bin/python3 toolbox/chemistry/data/make_builtin_elements.py \
        > toolbox/chemistry/data/BuiltInElements.inc

Sources, applied in this order:
  1. The entry list below: symbol, atomic number, mass-number range and the
     system's own valency of the 120 entries (118 elements and the
     pseudo-elements D and T), in table order; elements are matched by
     atomic number.
  2. Exact masses and isotopic compositions from python3-periodictable
     (NIST's compilation on the 1995 mass evaluation and the 1997
     compositions).
  3. Masses that package lacks from python3-qcelemental (NIST SRD 144),
     abundance 0.
  4. The values this table has always carried (OVERRIDES): they win wherever
     they differ, and every override is printed to stderr.
The entered abundance is the published percentage / 10000 (the published
fraction / 100); the table normalises every element to a sum of 1 on load.
"""
import sys

import periodictable
import qcelemental

# symbol, Z, first mass number, last mass number, valency
ENTRIES = [
    ("H", 1, 1, 7, 1), ("D", 1, 2, 2, 1), ("T", 1, 3, 3, 1), ("He", 2, 3, 10, 0),
    ("Li", 3, 3, 12, 1), ("Be", 4, 5, 16, 2), ("B", 5, 6, 19, 3), ("C", 6, 8, 22, 4),
    ("N", 7, 10, 25, 3), ("O", 8, 12, 28, 2), ("F", 9, 14, 31, 1), ("Ne", 10, 16, 34, 0),
    ("Na", 11, 18, 37, 1), ("Mg", 12, 19, 40, 2), ("Al", 13, 21, 42, 3), ("Si", 14, 22, 44, 4),
    ("P", 15, 24, 46, 3), ("S", 16, 26, 49, 2), ("Cl", 17, 28, 51, 1), ("Ar", 18, 30, 53, 0),
    ("K", 19, 32, 55, 1), ("Ca", 20, 34, 57, 2), ("Sc", 21, 36, 60, 3), ("Ti", 22, 38, 63, 4),
    ("V", 23, 40, 65, 5), ("Cr", 24, 42, 67, 3), ("Mn", 25, 44, 69, 2), ("Fe", 26, 45, 72, 2),
    ("Co", 27, 47, 75, 2), ("Ni", 28, 48, 78, 2),
    ("Cu", 29, 52, 80, 1), ("Zn", 30, 54, 83, 2), ("Ga", 31, 56, 86, 3), ("Ge", 32, 58, 89, 4),
    ("As", 33, 60, 92, 3), ("Se", 34, 65, 94, 2), ("Br", 35, 67, 97, 1), ("Kr", 36, 69, 100, 0),
    ("Rb", 37, 71, 102, 1), ("Sr", 38, 73, 105, 2), ("Y", 39, 76, 108, 3), ("Zr", 40, 78, 110, 4),
    ("Nb", 41, 81, 113, 5), ("Mo", 42, 83, 115, 6), ("Tc", 43, 85, 118, 4), ("Ru", 44, 87, 120, 3),
    ("Rh", 45, 89, 122, 3), ("Pd", 46, 91, 124, 2), ("Ag", 47, 93, 130, 1), ("Cd", 48, 95, 132, 2),
    ("In", 49, 97, 135, 3), ("Sn", 50, 99, 137, 4), ("Sb", 51, 103, 139, 5), ("Te", 52, 105, 142, 2),
    ("I", 53, 108, 144, 1), ("Xe", 54, 110, 147, 0), ("Cs", 55, 112, 151, 1), ("Ba", 56, 114, 153, 2),
    ("La", 57, 117, 155, 3), ("Ce", 58, 119, 157, 4),
    ("Pr", 59, 121, 159, 3), ("Nd", 60, 124, 161, 3), ("Pm", 61, 126, 163, 3), ("Sm", 62, 128, 165, 2),
    ("Eu", 63, 130, 167, 2), ("Gd", 64, 134, 169, 3), ("Tb", 65, 136, 171, 3), ("Dy", 66, 138, 173, 3),
    ("Ho", 67, 140, 175, 3), ("Er", 68, 143, 177, 3), ("Tm", 69, 145, 179, 3), ("Yb", 70, 148, 181, 2),
    ("Lu", 71, 150, 184, 3), ("Hf", 72, 153, 188, 4), ("Ta", 73, 155, 190, 5), ("W", 74, 158, 192, 6),
    ("Re", 75, 160, 194, 4), ("Os", 76, 162, 196, 3), ("Ir", 77, 164, 199, 3), ("Pt", 78, 166, 202, 2),
    ("Au", 79, 169, 205, 1), ("Hg", 80, 171, 210, 2), ("Tl", 81, 176, 212, 3), ("Pb", 82, 178, 215, 4),
    ("Bi", 83, 184, 218, 5), ("Po", 84, 188, 220, 2), ("At", 85, 193, 223, 1), ("Rn", 86, 195, 228, 0),
    ("Fr", 87, 199, 232, 1), ("Ra", 88, 202, 234, 2),
    ("Ac", 89, 206, 236, 3), ("Th", 90, 209, 238, 4), ("Pa", 91, 212, 240, 4), ("U", 92, 217, 242, 3),
    ("Np", 93, 225, 244, 3), ("Pu", 94, 228, 247, 3), ("Am", 95, 231, 249, 3), ("Cm", 96, 233, 252, 3),
    ("Bk", 97, 235, 254, 3), ("Cf", 98, 237, 256, 3), ("Es", 99, 240, 258, 3), ("Fm", 100, 242, 260, 3),
    ("Md", 101, 245, 262, 3), ("No", 102, 248, 264, 2), ("Lr", 103, 251, 266, 3), ("Rf", 104, 253, 268, 0),
    ("Db", 105, 255, 270, 0), ("Sg", 106, 258, 273, 0), ("Bh", 107, 260, 275, 0), ("Hs", 108, 263, 277, 0),
    ("Mt", 109, 265, 279, 0), ("Ds", 110, 267, 281, 0), ("Rg", 111, 272, 283, 0), ("Cn", 112, 277, 285, 0),
    ("Uut", 113, 283, 287, 0), ("Uuq", 114, 285, 289, 0), ("Uup", 115, 287, 291, 0), ("Uuh", 116, 289, 293, 0),
    ("Uus", 117, 291, 292, 0), ("Uuo", 118, 293, 294, 0),
]

# (symbol, mass number) -> (exact mass, entered abundance); None keeps the
# value of the packages.
OVERRIDES = {
    ("H", 1): (1.00782503207, 0.00999885),
    ("H", 2): (2.0141017778, 0.00000115),
    ("H", 3): (3.0160492777, 0.0),
    ("H", 4): (4.02781, 0.0),
    ("H", 5): (5.03531, 0.0),
    ("H", 6): (6.04494, 0.0),
    ("H", 7): (7.05275, 0.0),
    ("D", 2): (2.0141017778, 0.00000115),
    ("T", 3): (3.0160492777, 0.0),
    ("C", 12): (12.0, 0.009893),
    ("C", 13): (13.0033548378, 0.000107),
    ("N", 14): (14.0030740048, 0.0099636),
    ("N", 15): (15.0001088982, 0.0000364),
    ("O", 16): (15.99491461956, 0.0099757),
    ("O", 17): (16.9991317, 0.0000038),
    ("O", 18): (17.999161, 0.0000205),
    ("Bi", 209): (208.9803987, 0.01),
    ("Ac", 227): (227.0277521, 0.01),
    ("Th", 232): (232.0380553, 0.01),
    ("Pa", 231): (231.035884, 0.01),
    ("Am", 237): (237.05, None),
    ("Uuh", 293): (293.0, None),
    ("Uuo", 293): (293.21467, None),
    ("Uuo", 294): (294.0, None),
}

EXPECTED_ENTRIES = 120
EXPECTED_ISOTOPES = 3182


def package_isotopes(z):
    """Mass number -> (mass, entered abundance) of python3-periodictable;
    isotopes listed there without a mass are left out."""
    element = periodictable.elements[z]
    result = {}
    for iso in element:
        mass = float(iso.mass)
        if mass > 0.0:
            result[iso.isotope] = (mass, float(iso.abundance) / 10000.0)
    return result


def qcelemental_mass(z, a):
    try:
        symbol = qcelemental.periodictable.to_E(z)
    except qcelemental.exceptions.NotAnElementError:
        return None
    value = qcelemental.periodictable._eliso2mass.get(f"{symbol}{a}")
    return None if value is None else float(value)


def build():
    rows = []
    from_qcel = 0
    for symbol, z, first, last, valency in ENTRIES:
        pkg = package_isotopes(z)
        isotopes = []
        for a in range(first, last + 1):
            mass, abundance = pkg.get(a, (None, 0.0))
            if mass is None:
                mass = qcelemental_mass(z, a)
                abundance = 0.0
                if mass is not None:
                    from_qcel += 1
                elif (symbol, a) not in OVERRIDES:
                    sys.exit(f"no mass for {symbol} {a}")
            if (symbol, a) in OVERRIDES:
                o_mass, o_abundance = OVERRIDES[(symbol, a)]
                if o_abundance is None:
                    o_abundance = abundance
                if (o_mass, o_abundance) != (mass, abundance):
                    print(f"override {symbol} {a}: ({mass!r}, {abundance!r}) -> ({o_mass!r}, {o_abundance!r})",
                          file=sys.stderr)
                mass, abundance = o_mass, o_abundance
            if int(mass + 0.5) != a:
                sys.exit(f"{symbol} {a}: mass {mass} has another nominal mass")
            isotopes.append((a, mass, abundance))
        rows.append((symbol, z, first, last, valency, isotopes))
    print(f"{from_qcel} masses taken from qcelemental", file=sys.stderr)
    return rows


def check(rows):
    assert len(rows) == EXPECTED_ENTRIES, len(rows)
    count = sum(len(r[5]) for r in rows)
    assert count == EXPECTED_ISOTOPES, count
    for symbol, _z, first, last, _v, isotopes in rows:
        assert [i[0] for i in isotopes] == list(range(first, last + 1)), symbol
    by_key = {(r[0], i[0]): (i[1], i[2]) for r in rows for i in r[5]}
    for key, (mass, abundance) in OVERRIDES.items():
        assert by_key[key][0] == mass, key
        if abundance is not None:
            assert by_key[key][1] == abundance, key


def emit(rows):
    out = sys.stdout
    out.write("// Generated by make_builtin_elements.py; do not edit by hand.\n")
    out.write("// Sources: python3-periodictable " + periodictable.__version__ +
              ", python3-qcelemental " + qcelemental.__version__ + ", and the table's own values.\n")
    out.write("// Isotopes: exact mass, entered abundance (published fraction / 100).\n")
    out.write("constexpr BuiltInIsotope kBuiltInIsotopes[] = {\n")
    for symbol, _z, first, last, _v, isotopes in rows:
        out.write(f"    // {symbol} {first}-{last}\n")
        for k in range(0, len(isotopes), 4):
            items = " ".join(f"{{{mass!r}, {abundance!r}}}," for _a, mass, abundance in isotopes[k:k + 4])
            out.write(f"    {items}\n")
    out.write("};\n\n")
    out.write("// Entries: symbol, atomic number, first and last mass number, valency.\n")
    out.write("constexpr BuiltInElement kBuiltInElements[] = {\n")
    for symbol, z, first, last, valency, _iso in rows:
        out.write(f"    {{\"{symbol}\", {z}, {first}, {last}, {valency}}},\n")
    out.write("};\n")


if __name__ == "__main__":
    table = build()
    check(table)
    emit(table)
