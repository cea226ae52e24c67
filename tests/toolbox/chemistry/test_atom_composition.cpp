/*
 * Follows atom compositions from formula text or tokens, through merging, scaling and rounding,
 * back to text and lists. Entries refer to atoms by shared pointer, and merging goes by that
 * pointer, so a composition belongs with the table its atoms came from. Parsing can add
 * user-defined atoms to the table, which is why the tests work on copies of the built-in one.
 * Several checks reuse a filled output to show whether a function replaces it or appends to it.
 */
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/ChemToolsException.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::SUMFORMULA::ElementList;

namespace
{

std::shared_ptr<CPerioTab> Table()
{
    return std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable());
}

// Cutting to four characters keeps the expected strings short: 6 becomes 6.00 and 12 becomes 12.0.
// Entries are listed in stored order, so the comparisons check the order too.
std::string Entries(const AtomComposition_t& composition)
{
    std::string text;
    for (const auto& [atom, count] : composition)
    {
        text += atom->GetSymbol() + "=" + std::to_string(count).substr(0, 4) + " ";
    }
    return text;
}

} // namespace

TEST(AtomComposition, TokensBecomeEntriesInTheirOrder)
{
    const auto table = Table();
    AtomComposition_t composition;
    BuildAtomComposition(composition, table, {{"C", 6}, {"H", 12}, {"O", 6}});
    EXPECT_EQ(Entries(composition), "C=6.00 H=12.0 O=6.00 ");
    EXPECT_EQ(composition[0].first, table->FindConstAtom("C"));
    // The composition is still filled from the call above; equal text afterwards shows that
    // parsing replaces the entries instead of appending.
    ParseAtomComposition(composition, table, "C6H12O6", 1);
    EXPECT_EQ(Entries(composition), "C=6.00 H=12.0 O=6.00 ");
}

TEST(AtomComposition, TextsInHillOrder)
{
    struct Case
    {
        ElementList tokens;
        bool showOnes;
        bool spaced;
        const char* text;
    };
    // Carbon comes first, then hydrogen, then the rest by symbol, so Br precedes O. In spaced text
    // the blanks stay even where a count or an entry is left out: "N  O 2" has two blanks around
    // the missing 1, and "N 2 " ends with the one before the dropped oxygen.
    const Case cases[] = {
        {{{"C", 6}, {"H", 12}, {"O", 6}}, false, false, "C6H12O6"},
        {{{"C", 6}, {"H", 12}, {"O", 6}}, false, true, "C 6 H 12 O 6"},
        {{{"C", 6}, {"H", 12}, {"O", 6}}, true, true, "C 6 H 12 O 6"},
        {{{"N", 1}, {"O", 2}}, false, true, "N  O 2"},
        {{{"N", 1}, {"O", 2}}, true, true, "N 1 O 2"},
        {{{"C", 2.5}, {"H", 12}}, false, false, "C2.5H12"},
        {{{"O", 1}, {"Br", 1}, {"H", 2}, {"C", 1}}, false, false, "CH2BrO"},
        // D is not hydrogen in Hill order; zero counts are left out.
        {{{"D", 2}, {"H", 1}, {"N", 0}}, true, false, "H1D2"},
        {{{"N", 2}, {"O", 0}}, true, true, "N 2 "},
        {{}, true, true, ""},
    };
    const auto table = Table();
    for (const Case& c : cases)
    {
        AtomComposition_t composition;
        BuildAtomComposition(composition, table, c.tokens);
        EXPECT_EQ(AtomCompositionToString(composition, c.showOnes, c.spaced), c.text) << c.text;
    }
}

TEST(AtomComposition, GroupsMergeByAtomObjectWhileEqualTokensStayApart)
{
    const auto table = Table();
    AtomComposition_t composition;
    // The group is multiplied out and added to the existing carbon: 1 + 2 * 2 = 5, and 2 * 4 = 8
    // hydrogens.
    BuildAtomComposition(composition, table, {{"C", 1}, {"[C2H4]", 2}});
    EXPECT_EQ(Entries(composition), "C=5.00 H=8.00 ");

    BuildAtomComposition(composition, table, {{"C", 1}, {"C", 2}});
    EXPECT_EQ(Entries(composition), "C=1.00 C=2.00 ");
    EXPECT_EQ(AtomCompositionToString(composition, false, false), "CC2");

    // Elements found only in a group are placed after the plain tokens, which is why H follows O
    // here.
    ParseAtomComposition(composition, table, "C2[CH2]3O", 1);
    EXPECT_EQ(Entries(composition), "C=5.00 O=1.00 H=6.00 ");

    EXPECT_THROW(BuildAtomComposition(composition, table, {{"", 1}}), std::out_of_range);
}

TEST(AtomComposition, AnnotatedTokensBecomeSharedUserAtoms)
{
    const auto table = Table();
    AtomComposition_t first;
    ParseAtomComposition(first, table, "C{13,1}6H6", 1);
    const auto entered = table->FindConstAtom("C{13,1}");
    ASSERT_TRUE(entered);
    EXPECT_TRUE(entered->IsMixture());
    AtomComposition_t second;
    ParseAtomComposition(second, table, "C{13,1}2", 1);
    // The second parse finds the atom entered by the first one, and the same object is shared. A
    // new atom for each parse would defeat merging by pointer.
    EXPECT_EQ(second[0].first, entered);
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [&](const auto& e) { return e.first == entered; }), 1);

    // Both texts fail with different exceptions, one for an unknown symbol and one for a bad
    // isotope definition; neither may leave an entry behind in the table.
    const std::size_t size = table->GetSize();
    AtomComposition_t failed;
    EXPECT_THROW(ParseAtomComposition(failed, table, "C6Xx2", 1), NoSuchAtomException);
    EXPECT_THROW(ParseAtomComposition(failed, table, "C{99,1}", 1), UserAtomDefinitionException);
    EXPECT_EQ(table->GetSize(), size);
}

TEST(AtomComposition, PartsAndTheirFormulaText)
{
    const auto table = Table();
    AtomComposition_t ala;
    ParseAtomComposition(ala, table, "C3H5NO", 1);
    const std::vector<AtomGroupRecord> groups{{"Ala", ala}};
    const std::vector<std::shared_ptr<const CAtoms>> atoms{table->FindConstAtom("C"), table->FindConstAtom("H")};

    std::string text;
    // The counts run parallel to atoms and groups, so {1, 0} means one C and no H. The zero is
    // left out, the 1 is written, and the last argument puts the groups first.
    BuildFormulaString(groups, atoms, {1, 0}, {2}, text, true);
    EXPECT_EQ(text, "(Ala)2 C1");
    BuildFormulaString(groups, atoms, {1, 0}, {2}, text, false);
    EXPECT_EQ(text, "C1 (Ala)2");
    // An empty atom part still leaves its separating blank.
    BuildFormulaString(groups, atoms, {0, 0}, {2}, text, false);
    EXPECT_EQ(text, " (Ala)2");
    BuildFormulaString(groups, atoms, {0, 0}, {2}, text, true);
    EXPECT_EQ(text, "(Ala)2");

    AtomComposition_t composition;
    // Twice C3H5NO is C6H10N2O2; one more C and two more H give C7H12N2O2.
    BuildAtomCompositionFromParts(groups, atoms, {1, 2}, {2}, composition);
    EXPECT_EQ(Entries(composition), "C=7.00 H=12.0 N=2.00 O=2.00 ");
    // Three atoms against two counts cannot be paired. The result is emptied, dropping what the
    // previous call stored, and nothing is thrown.
    BuildAtomCompositionFromParts(groups, {atoms[0], atoms[1], atoms[0]}, {1, 2}, {2}, composition);
    EXPECT_TRUE(composition.empty());
}

TEST(AtomComposition, RoundingScalingAndLists)
{
    const auto table = Table();
    AtomComposition_t composition{{table->FindConstAtom("C"), 2.5}, {table->FindConstAtom("H"), -2.5}};
    EXPECT_EQ(GetMaxCount(composition), 2.5f);
    EXPECT_EQ(GetMaxAtomCount({}), 0.0f);
    // Halves round upwards, towards positive infinity: 2.5 gives 3 but -2.5 gives -2, where
    // std::round would give -3.
    RoundCounts(composition);
    EXPECT_EQ(composition[0].second, 3.0);
    EXPECT_EQ(composition[1].second, -2.0);
    ScaleAtomCounts(composition, 0.5);
    EXPECT_EQ(composition[0].second, 1.5);
    ElementCountList list;
    ToSymbolCountList(composition, list);
    EXPECT_EQ(list, (ElementCountList{{"C", 1.5}, {"H", -1.0}}));

    // The 42.0 already present shows that rows are appended, one for each entry. Row 1 therefore
    // belongs to carbon.
    std::vector<std::vector<double>> offsets{{42.0}};
    GetIsotopeOffsets(composition, 1, 64, offsets);
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_EQ(offsets[1].size(), table->FindConstAtom("C")->GetIsotopeCount());
}

TEST(AtomComposition, GroupListsFlatten)
{
    const auto table = Table();
    AtomComposition_t water;
    ParseAtomComposition(water, table, "H2O", 1);
    const GroupList groups{{water, 2.0}, {water, 0.5}};
    AtomComposition_t target{{table->FindConstAtom("C"), 1.0}};
    // The carbon in the target is discarded, and the groups add up to 2 * 2 + 2 * 0.5 = 5
    // hydrogens.
    CombineAtomCompositions(target, groups);
    EXPECT_EQ(Entries(target), "H=5.00 O=2.50 ");

    SharedGroupList shared;
    ToSharedGroups(groups, shared);
    // A second call appends, which doubles the list to four groups.
    ToSharedGroups(groups, shared);
    EXPECT_EQ(shared.size(), 4u);
    AtomComposition_t merged{{table->FindConstAtom("C"), 1.0}};
    // Unlike the combining call above, this one adds to the target: the carbon stays, and the
    // doubled list gives 10 hydrogens.
    FlattenGroups(merged, shared);
    EXPECT_EQ(Entries(merged), "C=1.00 H=10.0 O=5.00 ");
}
