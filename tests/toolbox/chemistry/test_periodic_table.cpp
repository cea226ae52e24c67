/*
 * Tests the periodic table, both the built-in data and the operations that change a table. The
 * built-in table is shared and read-only here, so tests that modify anything work on a copy or on
 * a fresh table and often look back at the built-in one to see that it did not change. Copies
 * share atom objects with their source but have their own map, which is why many checks compare
 * pointers and not just values. A helper near the end compares symbol lookups with the map after
 * each kind of change.
 */
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/PerioTab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace KORU::QOR;

namespace
{

// The reference does not own the table; it is good only as long as the table is kept alive
// elsewhere.
const CPerioTab& BuiltIn()
{
    return *CPerioTab::GetBuiltInTable();
}

// Keeps the order of the list, so a comparison of the result also checks how the lookup sorted its
// atoms.
std::vector<std::string> Symbols(const CPerioTab::ConstAtomList& atoms)
{
    std::vector<std::string> symbols;
    for (const auto& atom : atoms)
    {
        symbols.push_back(atom->GetSymbol());
    }
    return symbols;
}

// Both ends of the mass-number range are included: carbon runs from 8 to 22 and so has 22 - 8 + 1
// = 15 isotopes.
struct Entry
{
    const char* symbol;
    uint64_t z;
    int32_t first;
    int32_t last;
    int32_t valency;
};

// The 120 entries of the built-in data: symbol, atomic number, mass-number
// range and valency.
const Entry kEntries[] = {
    {"H", 1, 1, 7, 1}, {"D", 1, 2, 2, 1}, {"T", 1, 3, 3, 1}, {"He", 2, 3, 10, 0}, {"Li", 3, 3, 12, 1},
    {"Be", 4, 5, 16, 2}, {"B", 5, 6, 19, 3}, {"C", 6, 8, 22, 4}, {"N", 7, 10, 25, 3}, {"O", 8, 12, 28, 2},
    {"F", 9, 14, 31, 1}, {"Ne", 10, 16, 34, 0}, {"Na", 11, 18, 37, 1}, {"Mg", 12, 19, 40, 2},
    {"Al", 13, 21, 42, 3}, {"Si", 14, 22, 44, 4}, {"P", 15, 24, 46, 3}, {"S", 16, 26, 49, 2},
    {"Cl", 17, 28, 51, 1}, {"Ar", 18, 30, 53, 0}, {"K", 19, 32, 55, 1}, {"Ca", 20, 34, 57, 2},
    {"Sc", 21, 36, 60, 3}, {"Ti", 22, 38, 63, 4}, {"V", 23, 40, 65, 5}, {"Cr", 24, 42, 67, 3},
    {"Mn", 25, 44, 69, 2}, {"Fe", 26, 45, 72, 2}, {"Co", 27, 47, 75, 2}, {"Ni", 28, 48, 78, 2},
    {"Cu", 29, 52, 80, 1}, {"Zn", 30, 54, 83, 2}, {"Ga", 31, 56, 86, 3}, {"Ge", 32, 58, 89, 4},
    {"As", 33, 60, 92, 3}, {"Se", 34, 65, 94, 2}, {"Br", 35, 67, 97, 1}, {"Kr", 36, 69, 100, 0},
    {"Rb", 37, 71, 102, 1}, {"Sr", 38, 73, 105, 2}, {"Y", 39, 76, 108, 3}, {"Zr", 40, 78, 110, 4},
    {"Nb", 41, 81, 113, 5}, {"Mo", 42, 83, 115, 6}, {"Tc", 43, 85, 118, 4}, {"Ru", 44, 87, 120, 3},
    {"Rh", 45, 89, 122, 3}, {"Pd", 46, 91, 124, 2}, {"Ag", 47, 93, 130, 1}, {"Cd", 48, 95, 132, 2},
    {"In", 49, 97, 135, 3}, {"Sn", 50, 99, 137, 4}, {"Sb", 51, 103, 139, 5}, {"Te", 52, 105, 142, 2},
    {"I", 53, 108, 144, 1}, {"Xe", 54, 110, 147, 0}, {"Cs", 55, 112, 151, 1}, {"Ba", 56, 114, 153, 2},
    {"La", 57, 117, 155, 3}, {"Ce", 58, 119, 157, 4}, {"Pr", 59, 121, 159, 3}, {"Nd", 60, 124, 161, 3},
    {"Pm", 61, 126, 163, 3}, {"Sm", 62, 128, 165, 2}, {"Eu", 63, 130, 167, 2}, {"Gd", 64, 134, 169, 3},
    {"Tb", 65, 136, 171, 3}, {"Dy", 66, 138, 173, 3}, {"Ho", 67, 140, 175, 3}, {"Er", 68, 143, 177, 3},
    {"Tm", 69, 145, 179, 3}, {"Yb", 70, 148, 181, 2}, {"Lu", 71, 150, 184, 3}, {"Hf", 72, 153, 188, 4},
    {"Ta", 73, 155, 190, 5}, {"W", 74, 158, 192, 6}, {"Re", 75, 160, 194, 4}, {"Os", 76, 162, 196, 3},
    {"Ir", 77, 164, 199, 3}, {"Pt", 78, 166, 202, 2}, {"Au", 79, 169, 205, 1}, {"Hg", 80, 171, 210, 2},
    {"Tl", 81, 176, 212, 3}, {"Pb", 82, 178, 215, 4}, {"Bi", 83, 184, 218, 5}, {"Po", 84, 188, 220, 2},
    {"At", 85, 193, 223, 1}, {"Rn", 86, 195, 228, 0}, {"Fr", 87, 199, 232, 1}, {"Ra", 88, 202, 234, 2},
    {"Ac", 89, 206, 236, 3}, {"Th", 90, 209, 238, 4}, {"Pa", 91, 212, 240, 4}, {"U", 92, 217, 242, 3},
    {"Np", 93, 225, 244, 3}, {"Pu", 94, 228, 247, 3}, {"Am", 95, 231, 249, 3}, {"Cm", 96, 233, 252, 3},
    {"Bk", 97, 235, 254, 3}, {"Cf", 98, 237, 256, 3}, {"Es", 99, 240, 258, 3}, {"Fm", 100, 242, 260, 3},
    {"Md", 101, 245, 262, 3}, {"No", 102, 248, 264, 2}, {"Lr", 103, 251, 266, 3}, {"Rf", 104, 253, 268, 0},
    {"Db", 105, 255, 270, 0}, {"Sg", 106, 258, 273, 0}, {"Bh", 107, 260, 275, 0}, {"Hs", 108, 263, 277, 0},
    {"Mt", 109, 265, 279, 0}, {"Ds", 110, 267, 281, 0}, {"Rg", 111, 272, 283, 0}, {"Cn", 112, 277, 285, 0},
    {"Uut", 113, 283, 287, 0}, {"Uuq", 114, 285, 289, 0}, {"Uup", 115, 287, 291, 0}, {"Uuh", 116, 289, 293, 0},
    {"Uus", 117, 291, 292, 0}, {"Uuo", 118, 293, 294, 0},
};

} // namespace

TEST(BuiltInTable, HoldsEveryEntryWithItsContiguousMassNumbersAndValency)
{
    const CPerioTab& table = BuiltIn();
    ASSERT_EQ(std::size(kEntries), 120u);
    std::size_t isotopes = 0;
    // Each entry is checked as a whole element and again through its single-isotope atoms, such as
    // ^12C, so both views of the data must hold the same masses.
    for (const Entry& e : kEntries)
    {
        const auto atom = table.FindConstAtom(e.symbol);
        ASSERT_TRUE(atom) << e.symbol;
        EXPECT_EQ(atom->GetAtomicNumber(), e.z) << e.symbol;
        EXPECT_EQ(atom->GetValency(), e.valency) << e.symbol;
        EXPECT_EQ(atom->GetName(), e.symbol);
        EXPECT_FALSE(atom->IsUserDefined());
        ASSERT_EQ(atom->GetIsotopeCount(), static_cast<uint64_t>(e.last - e.first + 1)) << e.symbol;
        double sum = 0.0;
        for (int32_t a = e.first; a <= e.last; ++a)
        {
            // Mass numbers have no gaps, so the index of an isotope is its distance from the first
            // one: carbon 12 sits at 12 - 8 = 4.
            const auto i = static_cast<uint64_t>(a - e.first);
            EXPECT_EQ(atom->GetIsotopeNominalMass(i), a) << e.symbol;
            EXPECT_GT(atom->GetIsotopeMass(i), 0.0) << e.symbol << a;
            const auto single = table.FindConstAtom("^" + std::to_string(a) + e.symbol);
            ASSERT_TRUE(single) << e.symbol << a;
            EXPECT_EQ(single->GetIsotopeMass(0), atom->GetIsotopeMass(i));
            sum += atom->GetIsotopeAbundance(i);
        }
        // Abundances are held as fractions of one, for elements without natural abundances as
        // well.
        EXPECT_NEAR(sum, 1.0, 1e-12) << e.symbol;
        isotopes += atom->GetIsotopeCount();
    }
    // Each isotope also has an entry of its own, so the table size is 120 + 3182 = 3302.
    EXPECT_EQ(isotopes, 3182u);
    EXPECT_EQ(table.GetSize(), 3302u);
    // Status 1 marks a loaded table; one that was only constructed reports 600.
    EXPECT_EQ(table.GetStatus(), 1);
}

TEST(BuiltInTable, CarriesTheTablesOwnQuotedValues)
{
    struct Quoted
    {
        const char* symbol;
        int32_t a;
        double mass;
        double abundance; // after normalisation; NaN where not checked
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The quoted abundances do not add up to one, so the expected fractions are divided by their
    // sum: for hydrogen 0.00999885 / 0.01 = 0.999885.
    const double hSum = 0.00999885 + 0.00000115;
    const double cSum = 0.009893 + 0.000107;
    const double nSum = 0.0099636 + 0.0000364;
    const double oSum = 0.0099757 + 0.0000038 + 0.0000205;
    const Quoted cases[] = {
        {"H", 1, 1.00782503207, 0.00999885 / hSum},
        {"H", 2, 2.0141017778, 0.00000115 / hSum},
        {"H", 3, 3.0160492777, 0.0},
        {"H", 4, 4.02781, 0.0},
        {"H", 5, 5.03531, 0.0},
        {"H", 6, 6.04494, 0.0},
        {"H", 7, 7.05275, 0.0},
        {"D", 2, 2.0141017778, 1.0},
        {"T", 3, 3.0160492777, 1.0},
        {"C", 12, 12.0, 0.009893 / cSum},
        {"C", 13, 13.0033548378, 0.000107 / cSum},
        {"N", 14, 14.0030740048, 0.0099636 / nSum},
        {"N", 15, 15.0001088982, 0.0000364 / nSum},
        {"O", 16, 15.99491461956, 0.0099757 / oSum},
        {"O", 17, 16.9991317, 0.0000038 / oSum},
        {"O", 18, 17.999161, 0.0000205 / oSum},
        {"Bi", 209, 208.9803987, 1.0},
        {"Ac", 227, 227.0277521, 1.0},
        {"Th", 232, 232.0380553, 1.0},
        {"Pa", 231, 231.035884, 1.0},
        {"Am", 237, 237.05, nan},
        {"Uuh", 293, 293.0, 0.2},
        {"Uuo", 293, 293.21467, 0.5},
        {"Uuo", 294, 294.0, 0.5},
    };
    for (const Quoted& q : cases)
    {
        const auto atom = BuiltIn().FindConstAtom(q.symbol);
        ASSERT_TRUE(atom) << q.symbol;
        // Masses must come through exactly, without a tolerance, because they are not scaled like
        // the abundances.
        EXPECT_EQ(atom->GetMassByNominalMass(q.a), q.mass) << q.symbol << q.a;
        // NaN marks a row whose abundance is not checked; isnan is needed because NaN compares
        // unequal even to itself.
        if (!std::isnan(q.abundance))
        {
            EXPECT_NEAR(atom->GetAbundanceByNominalMass(q.a), q.abundance, 1e-15) << q.symbol << q.a;
        }
    }
    // The other carbon isotopes carry no abundance.
    const auto carbon = BuiltIn().FindConstAtom("C");
    EXPECT_EQ(carbon->GetAbundanceByNominalMass(14), 0.0);
    // Carbon has entries from mass number 8 upward, but the lightest mass skips those with zero
    // abundance and gives carbon 12.
    EXPECT_EQ(carbon->GetLightestMass(), 12.0);
}

TEST(BuiltInTable, SingleIsotopeEntriesAndPseudoElements)
{
    const CPerioTab& table = BuiltIn();
    const auto c12 = table.FindConstAtom("^12C");
    ASSERT_TRUE(c12);
    EXPECT_EQ(c12->GetIsotopeCount(), 1u);
    EXPECT_EQ(c12->GetIsotopeMass(0), 12.0);
    EXPECT_EQ(c12->GetIsotopeAbundance(0), 1.0);
    EXPECT_EQ(c12->GetAtomicNumber(), 6u);
    // The name is that of the element, without the mass prefix that the symbol carries.
    EXPECT_EQ(c12->GetName(), "C");
    EXPECT_EQ(c12->GetValency(), 4);
    EXPECT_TRUE(c12->IsIsotopeSpecific());

    const auto tc = table.FindConstAtom("Tc");
    // None of the 34 isotopes (85 to 118) stands out, so each gets an equal share of 1/34 and the
    // sum is still one.
    ASSERT_EQ(tc->GetIsotopeCount(), 34u);
    for (uint64_t i = 0; i < 34; ++i)
    {
        EXPECT_DOUBLE_EQ(tc->GetIsotopeAbundance(i), 1.0 / 34.0);
    }
    // D and T are entries with one isotope, reachable both plain and with a mass prefix, and their
    // isotope has the full abundance instead of its small share in hydrogen.
    for (const char* symbol : {"D", "T", "^2D", "^3T"})
    {
        const auto atom = table.FindConstAtom(symbol);
        ASSERT_TRUE(atom) << symbol;
        EXPECT_EQ(atom->GetIsotopeCount(), 1u);
        EXPECT_EQ(atom->GetIsotopeAbundance(0), 1.0) << symbol;
    }
    EXPECT_TRUE(table.FindConstAtom("Uuo"));
    EXPECT_TRUE(table.FindConstAtom("^294Uuo"));
    // The literals pin the stored values, and the two lines after them show where they come from:
    // nitrogen 15 minus 14 and hydrogen 2 minus 1. Both comparisons are exact.
    EXPECT_EQ(table.GetMassDifferenceN(), 0.9970348934000004);
    EXPECT_EQ(table.GetMassDifferenceH(), 1.0062767457300001);
    EXPECT_EQ(table.GetMassDifferenceN(), 15.0001088982 - 14.0030740048);
    EXPECT_EQ(table.GetMassDifferenceH(), 2.0141017778 - 1.00782503207);
}

TEST(BuiltInTable, LookupsByAtomicNumberInSymbolOrder)
{
    CPerioTab::ConstAtomList atoms;
    // This lookup leaves out the plain D and T but keeps ^2D and ^3T. The caret sorts after the
    // capital letters, so the plain symbol comes first.
    BuiltIn().GetAtomsByAtomicNumber(1, atoms);
    EXPECT_EQ(Symbols(atoms), (std::vector<std::string>{"H", "^1H", "^2D", "^2H", "^3H", "^3T", "^4H", "^5H",
                                                        "^6H", "^7H"}));
    // The same list is passed again and must hold only the new result, so the lookup replaces the
    // old content and does not append to it.
    BuiltIn().GetAllAtomsByAtomicNumber(1, atoms);
    EXPECT_EQ(Symbols(atoms), (std::vector<std::string>{"D", "H", "T", "^1H", "^2D", "^2H", "^3H", "^3T", "^4H",
                                                        "^5H", "^6H", "^7H"}));
    // The data end at atomic number 118. A number without atoms raises and does not return an
    // empty list.
    EXPECT_THROW(BuiltIn().GetAtomsByAtomicNumber(119, atoms), AtomicNumberMissingException);
    EXPECT_THROW(BuiltIn().GetAllAtomsByAtomicNumber(119, atoms), AtomicNumberMissingException);
}

TEST(PerioTab, LookupsBySymbolReportAbsenceTheirOwnWay)
{
    // Lookups that hand out a modifiable atom need a table that is not const, hence the copy.
    CPerioTab table(BuiltIn());
    std::shared_ptr<CAtoms> atom;
    EXPECT_EQ(table.GetAtom("C", atom), 1);
    EXPECT_EQ(atom->GetAtomicNumber(), 6u);
    EXPECT_TRUE(table.TryGetAtom("Ca", atom));
    EXPECT_EQ(atom->GetSymbol(), "Ca");
    // Symbols are case-sensitive. A failed TryGetAtom leaves the caller's pointer as it was, so it
    // still refers to calcium.
    EXPECT_FALSE(table.TryGetAtom("ca", atom));
    EXPECT_EQ(atom->GetSymbol(), "Ca");
    // Absence is reported in four ways: FindAtom gives null, GetAtomicNumber gives 0, TryGetAtom
    // gives false and GetAtom raises with the symbol attached.
    EXPECT_EQ(table.FindAtom("Xx"), nullptr);
    EXPECT_EQ(table.GetAtomicNumber("Xx"), 0u);
    try
    {
        table.GetAtom("Xx", atom);
        FAIL() << "no exception";
    }
    catch (const NoSuchAtomException& e)
    {
        EXPECT_EQ(e.GetSymbol(), "Xx");
    }

    std::string name;
    uint64_t z = 0;
    std::vector<double> masses;
    std::vector<double> abundances;
    uint32_t valency = 0;
    // Masses and abundances come back as parallel lists, one element per isotope: oxygen runs from
    // 12 to 28, which makes 17.
    EXPECT_EQ(table.GetAtomData("O", name, z, masses, abundances, valency), 1);
    EXPECT_EQ(name, "O");
    EXPECT_EQ(z, 8u);
    EXPECT_EQ(masses.size(), 17u);
    EXPECT_EQ(abundances.size(), 17u);
    EXPECT_EQ(valency, 2u);
    // The overload without an atomic number raises for an unknown symbol as well.
    EXPECT_THROW(table.GetAtomData("Xx", name, masses, abundances, valency), NoSuchAtomException);
}

TEST(PerioTab, FreshTableIsNotInitialisedYetAnswersLookups)
{
    CPerioTab table;
    // 600 is the status before any data are loaded. Adding an atom by hand makes lookups work but
    // does not change it, so the status does not tell whether the table has entries.
    EXPECT_EQ(table.GetStatus(), 600);
    EXPECT_EQ(table.GetMassDifferenceN(), 0.0);
    EXPECT_EQ(table.GetMassDifferenceH(), 0.0);
    EXPECT_EQ(table.GetAtomicNumber("C"), 0u);
    table.AddAtom(std::make_shared<CAtoms>("C", 6));
    EXPECT_EQ(table.GetAtomicNumber("C"), 6u);
    EXPECT_EQ(table.GetStatus(), 600);
}

TEST(PerioTab, AddAtomKeepsTheOldAtomAndRemoveAtomDropsTheEntry)
{
    CPerioTab table(BuiltIn());
    const auto old = table.FindAtom("C");
    // The symbol is already taken, so the call changes nothing; to replace an atom it has to be
    // removed first or set with SetAtom.
    table.AddAtom(std::make_shared<CAtoms>("C", 99));
    EXPECT_EQ(table.FindAtom("C"), old);
    // The key has atomic number 0 while carbon has 6, and the entry is still removed: the symbol
    // alone decides.
    table.RemoveAtom(CAtomsCore("C", 0));
    EXPECT_EQ(table.FindAtom("C"), nullptr);
    EXPECT_TRUE(BuiltIn().FindConstAtom("C"));
}

TEST(PerioTab, SetAtomNormalisesTheGivenIsotopes)
{
    struct Case
    {
        const char* symbol;
        std::vector<double> masses;
        std::vector<double> abundances;
        std::vector<double> expected;
        uint64_t z;
    };
    // Abundances are divided by their sum, so 3 and 1 become 0.75 and 0.25. If all are zero there
    // is nothing to divide by, and each isotope gets an equal share. No atomic number is passed: a
    // known symbol keeps its own, 6 for C, and a new one gets 0.
    const Case cases[] = {
        {"C", {12.0, 13.0033548378}, {3.0, 1.0}, {0.75, 0.25}, 6},
        {"Xy", {100.0, 101.0, 102.0}, {0.0, 0.0, 0.0}, {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, 0},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a new copy, so an atom set by one case cannot affect the next.
        CPerioTab table(BuiltIn());
        EXPECT_EQ(table.SetAtom(c.symbol, "named", c.masses, c.abundances, 4), 1);
        const auto atom = table.FindConstAtom(c.symbol);
        ASSERT_TRUE(atom);
        ASSERT_EQ(atom->GetIsotopeCount(), c.masses.size());
        for (std::size_t i = 0; i < c.masses.size(); ++i)
        {
            EXPECT_EQ(atom->GetIsotopeMass(i), c.masses[i]);
            EXPECT_DOUBLE_EQ(atom->GetIsotopeAbundance(i), c.expected[i]);
        }
        EXPECT_EQ(atom->GetAtomicNumber(), c.z);
        EXPECT_EQ(atom->GetName(), "named");
        EXPECT_TRUE(atom->IsUserDefined());
    }
    // The table copied from keeps its own carbon.
    EXPECT_EQ(BuiltIn().FindConstAtom("C")->GetIsotopeCount(), 15u);
    // SetAtom marks the atom it stores as user-defined, and that mark must not reach the built-in
    // carbon.
    EXPECT_FALSE(BuiltIn().FindConstAtom("C")->IsUserDefined());
}

TEST(PerioTab, SetAtomRefusesBadIsotopesAndLeavesTheTableUnchanged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        const char* symbol;
        std::vector<double> masses;
        std::vector<double> abundances;
        int32_t code;
        int32_t status;
    };
    // A malformed symbol raises 604 and leaves the status at 1. Bad isotopes raise 600 and set the
    // status to 603, so the code in the exception and the status of the table differ. 12.0 and
    // 12.3 collide because both have nominal mass 12.
    const Case cases[] = {
        {"symbol not well-formed", "C13", {12.0, 13.0}, {3.0, 1.0}, 604, 1},
        {"unequal arrays", "C", {12.0, 13.0}, {1.0}, 600, 603},
        {"empty arrays", "C", {}, {}, 600, 603},
        {"two masses of one nominal mass", "C", {12.0, 12.3}, {1.0, 1.0}, 600, 603},
        {"negative abundance", "C", {12.0, 13.0}, {2.0, -1.0}, 600, 603},
        {"NaN abundance", "C", {12.0, 13.0}, {nan, 1.0}, 600, 603},
    };
    for (const Case& c : cases)
    {
        CPerioTab table(BuiltIn());
        // Holding the old atom allows a check that the entry is still the same object, not an
        // equal replacement.
        const auto before = table.FindConstAtom("C");
        try
        {
            table.SetAtom(c.symbol, "x", c.masses, c.abundances, 4);
            // ADD_FAILURE records the error and goes on, so the checks of the table below still
            // run for this case.
            ADD_FAILURE() << c.what << ": no exception";
        }
        catch (const ChemToolsException& e)
        {
            EXPECT_EQ(e.GetErrorCode(), c.code) << c.what;
        }
        EXPECT_EQ(table.GetStatus(), c.status) << c.what;
        EXPECT_EQ(table.GetSize(), 3302u) << c.what;
        EXPECT_EQ(table.FindConstAtom("C"), before) << c.what;
        EXPECT_EQ(before->GetIsotopeCount(), 15u) << c.what;
        // Only the malformed symbol must be absent. The other rows use C, which is in the table
        // anyway, so the test is limited to code 604.
        EXPECT_FALSE(table.FindConstAtom(c.symbol) && c.code == 604) << c.what;
    }
}

TEST(PerioTab, CopiesShareAtomsWhileTheTablesChangeApart)
{
    CPerioTab copy(BuiltIn());
    // Equal pointers show that copying a table does not copy its atoms.
    EXPECT_EQ(copy.FindConstAtom("Fe"), BuiltIn().FindConstAtom("Fe"));
    EXPECT_EQ(copy.GetStatus(), 1);
    EXPECT_EQ(copy.GetMassDifferenceN(), BuiltIn().GetMassDifferenceN());
    // The copy gets a new atom under Fe. Changing the shared object instead would also cut the
    // built-in iron from 28 isotopes (45 to 72) to one.
    copy.SetAtom("Fe", "iron", {56.0}, {1.0}, 3);
    EXPECT_EQ(copy.FindConstAtom("Fe")->GetIsotopeCount(), 1u);
    EXPECT_EQ(BuiltIn().FindConstAtom("Fe")->GetIsotopeCount(), 28u);
}

TEST(PerioTab, UnownedTableHasNoSelfReference)
{
    CPerioTab table;
    // shared_from_this needs a shared_ptr that already owns the object. For a table on the stack
    // it throws, so code that calls it must work on tables made with make_shared or held likewise.
    EXPECT_THROW(static_cast<void>(table.shared_from_this()), std::bad_weak_ptr);
    const auto owned = std::make_shared<CPerioTab>();
    EXPECT_EQ(owned->shared_from_this(), owned);
}

TEST(BuiltInTable, IsLoadedOnceForAllThreads)
{
    std::shared_ptr<const CPerioTab> seen[4];
    std::vector<std::thread> threads;
    for (auto& slot : seen)
    {
        // Each thread writes only its own slot, so the slots need no lock. The captured references
        // stay valid because the array outlives the joins.
        threads.emplace_back([&slot] { slot = CPerioTab::GetBuiltInTable(); });
    }
    for (auto& t : threads)
    {
        // All threads must have finished before the slots are read below.
        t.join();
    }
    for (const auto& table : seen)
    {
        EXPECT_EQ(table, seen[0]);
    }
    // Loading into a separate table fills that table and does not touch the shared one; 1 is the
    // success value.
    CPerioTab fresh;
    EXPECT_EQ(fresh.LoadBuiltInTable(), 1);
    EXPECT_EQ(fresh.GetSize(), BuiltIn().GetSize());
}

namespace
{

// Every symbol lookup answers what the table's map holds: the same atom for
// each entry, nothing for symbols it lacks.
void ExpectLookupsMatchTheMap(CPerioTab& table, const char* step)
{
    // A failing ASSERT leaves only this helper and the calling test goes on; the step in the
    // message tells after which change the lookup went wrong.
    for (const auto& [symbol, atom] : table.GetAtoms())
    {
        ASSERT_EQ(table.FindConstAtom(symbol), atom) << step << ": " << symbol;
        ASSERT_EQ(table.FindAtom(symbol), atom) << step << ": " << symbol;
    }
    // These include near misses of real symbols: a digit after Ca, a lower-case c and the empty
    // text. Q and Qq are added by the test at some steps, so the map is asked first whether the
    // symbol is really absent.
    for (const char* absent : {"Q", "Qq", "Xx", "Zz", "Ca1", "c", ""})
    {
        if (table.GetAtoms().count(absent) == 0)
        {
            EXPECT_EQ(table.FindConstAtom(absent), nullptr) << step << ": " << absent;
        }
    }
}

} // namespace

TEST(PerioTab, SymbolLookupsFollowEveryChangeOfTheTable)
{
    // The copy has its own map, so each step below can change it without disturbing other tests.
    CPerioTab table(BuiltIn());
    ExpectLookupsMatchTheMap(table, "copied");

    // An erased entry is not found again, and a new atom under its symbol is
    // the one found (not the freed one).
    table.RemoveAtom(CAtomsCore("C", 0));
    table.RemoveAtom(CAtomsCore("Uut", 0));
    EXPECT_EQ(table.FindConstAtom("C"), nullptr);
    EXPECT_EQ(table.GetAtomicNumber("C"), 0u);
    // Visiting goes through its own lookup, so it too must notice that the entry is gone.
    EXPECT_FALSE(table.VisitConstAtoms(std::vector<std::string_view>{"C"}, [](std::size_t, const CAtoms&) {}));
    ExpectLookupsMatchTheMap(table, "removed");
    // Atomic number 66 instead of 6 sets this atom apart from the removed carbon, and the pointer
    // comparison shows that the new object is the one found.
    const auto carbon = std::make_shared<CAtoms>("C", 66);
    table.AddAtom(carbon);
    EXPECT_EQ(table.FindConstAtom("C"), carbon);
    ExpectLookupsMatchTheMap(table, "added");

    // This overload takes the atomic number explicitly; the 7 is looked up again in the copies
    // below.
    table.SetAtom("Qq", "new", 7, {50.0}, {1.0}, 1);
    table.SetAtom("Fe", "iron", {56.0}, {1.0}, 3);
    // The 200 in the header line is the atomic number, checked after the read.
    std::istringstream lines("*Q\t3\t200\t$Q\n50Q 50.0 1 1\n");
    table.Read(lines, true);
    ExpectLookupsMatchTheMap(table, "set and read");
    EXPECT_EQ(table.FindConstAtom("Q")->GetAtomicNumber(), 200u);
    // Iron was set before the read and still has its one isotope, so reading adds to the table and
    // does not start it afresh.
    EXPECT_EQ(table.FindConstAtom("Fe")->GetIsotopeCount(), 1u);

    // A copy and an assignment look up in their own map: the source's later
    // changes do not reach them.
    const auto carbonRead = table.FindConstAtom("C");
    CPerioTab copy(table);
    CPerioTab assigned;
    assigned = table;
    // The removals come after copying and assigning, so a lookup that still leaned on the source
    // would now fail in the copies.
    table.RemoveAtom(CAtomsCore("Qq", 0));
    table.RemoveAtom(CAtomsCore("C", 0));
    // The loop goes over pointers because a list of the tables themselves would hold further
    // copies, not the two under test.
    for (CPerioTab* other : {&copy, &assigned})
    {
        EXPECT_EQ(other->FindConstAtom("C"), carbonRead);
        EXPECT_EQ(other->GetAtomicNumber("Qq"), 7u);
        ExpectLookupsMatchTheMap(*other, "copy");
    }
    ExpectLookupsMatchTheMap(table, "removed again");
    // Assigning over a filled table must drop its earlier entries: C becomes the built-in atom
    // again and Qq disappears.
    assigned = BuiltIn();
    EXPECT_EQ(assigned.FindConstAtom("C"), BuiltIn().FindConstAtom("C"));
    EXPECT_EQ(assigned.FindConstAtom("Qq"), nullptr);
    ExpectLookupsMatchTheMap(assigned, "assigned the built-in table");
}

TEST(PerioTab, VisitConstAtomsHandsOutTheAtomsInOrderAndStopsAtAMissingSymbol)
{
    const CPerioTab& table = BuiltIn();
    // The order is neither alphabetical nor by atomic number, so a visit in table order would be
    // noticed.
    const std::vector<std::string_view> symbols = {"O", "Cl", "^13C", "Uuo", "H"};
    std::vector<std::string> visited;
    // The callback gets the position in the list of symbols along with the atom, so a caller can
    // match results to its own data without another lookup.
    EXPECT_TRUE(table.VisitConstAtoms(symbols, [&](std::size_t i, const CAtoms& atom) {
        // Comparing addresses shows that the visit hands out the table's own atom and not a copy.
        EXPECT_EQ(&atom, table.FindConstAtom(std::string(symbols[i])).get());
        visited.push_back(atom.GetSymbol());
    }));
    EXPECT_EQ(visited, (std::vector<std::string>{"O", "Cl", "^13C", "Uuo", "H"}));

    visited.clear();
    // N was already handed out when Xx fails, and S is never reached. A caller that collects
    // results in the callback must therefore expect a partial result when the visit returns false.
    EXPECT_FALSE(table.VisitConstAtoms(std::vector<std::string_view>{"N", "Xx", "S"},
                                       [&](std::size_t, const CAtoms& atom) { visited.push_back(atom.GetSymbol()); }));
    EXPECT_EQ(visited, std::vector<std::string>{"N"});
}
