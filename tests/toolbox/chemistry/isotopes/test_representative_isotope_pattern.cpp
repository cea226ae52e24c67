// Representative isotope patterns: the composition series, the patterns,
// the lookup tables and the interpolated queries.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// The fractional counts give a monoisotopic mass of about 113.45. That is more than the step of
// 100 used in several tests, and the larger of the two sets the distance between compositions.
const char* const kBlock = "C 4.96188 N 1.35703 O 1.58853 S 0.0394741 H 8.1741";

// Patterns given directly, to reach the interpolation's cases.
class CGivenPatterns : public CRepresentativeIsotopePattern
{
public:
    // Replaces the patterns without any composition or isotope calculation. BuildLookupTables has
    // to be called afterwards, since queries find their patterns through the tables.
    void Give(std::vector<CIsotopePatternAttributes> patterns) { m_vPatterns = std::move(patterns); }
};

// Reference masses 0 and 3 sit on the first peak, 1 and 2 lie 0.1 and 0.2 above it, so a test can
// tell which of them a query used. The mass list must not be empty, because front() is read.
CIsotopePatternAttributes Pattern(std::vector<double> masses, std::vector<double> intensities)
{
    CIsotopePatternAttributes p;
    p.SetMasses(masses);
    p.SetIntensities(intensities);
    p.SetReferenceMass0(masses.front());
    p.SetReferenceMass1(masses.front() + 0.1);
    p.SetReferenceMass2(masses.front() + 0.2);
    p.SetReferenceMass3(masses.front());
    return p;
}

// Same atoms with the same counts, entry by entry (a NaN count never
// matches); compared so that a failure does not print every atom.
bool SameCompositions(const std::vector<AtomComposition_t>& a, const std::vector<AtomComposition_t>& b)
{
    return a == b;
}

// Runs the full preparation in the order it needs: periodic table, compositions, patterns, then
// lookup tables with a grid step of 1. The upper end is excluded, so 1000 to 4500 in steps of 1000
// gives four patterns.
CRepresentativeIsotopePattern Series(double from, double to, double step)
{
    CRepresentativeIsotopePattern series;
    series.m_pPerioTab = CPerioTab::GetInstance();
    series.SetCompositions("", kBlock, from, to, step, 0.0);
    series.Calculate_Distributions();
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
    EXPECT_EQ(series.BuildLookupTables(1.0), 0U);
    return series;
}

} // namespace

TEST(RepresentativeIsotopePattern, TheDefaultSeriesStartsFromTheEmptyComposition)
{
    CRepresentativeIsotopePattern series;
    series.m_pPerioTab = CPerioTab::GetInstance();
    EXPECT_EQ(series.GetPatternType(), 2U);
    EXPECT_EQ(series.SetCompositions("", kBlock, 0.0, 250000.0, 100.0, 0.0025), 0U);
    // A first step of about 113.45 that grows by 0.25 % each time reaches roughly 249850 after 750
    // steps, and the next one passes 250000. With the entry at 0 that makes 751.
    ASSERT_EQ(series.GetCompositions().size(), 751U);
    for (const auto& entry : series.GetCompositions()[0])
    {
        EXPECT_EQ(entry.second, 0.0);
    }
    const double unit = ComputeMonoisotopicMass(Formula(kBlock));
    // Entry 1 shows which step governs: the block's mass, as it exceeds the 100 asked for.
    EXPECT_NEAR(ComputeMonoisotopicMass(series.GetCompositions()[1]), std::max(100.0, unit), 1e-9);

    CRepresentativeIsotopePattern first;
    first.m_pPerioTab = CPerioTab::GetInstance();
    first.SetCompositions("", kBlock, 0.0, 300.0, 100.0, 0.0);
    first.Calculate_Distributions();
    ASSERT_EQ(first.GetPatterns().size(), 3U);
    // The empty composition is a valid input and yields one peak of mass 0 with intensity 1, not
    // an empty pattern.
    EXPECT_EQ(first.GetPatterns()[0].MassesRef(), (std::vector<double>{0.0}));
    EXPECT_EQ(first.GetPatterns()[0].IntensitiesRef(), (std::vector<double>{1.0}));
    // Counts are rounded in place; a second run gives the same patterns.
    const auto masses = first.GetPatterns()[2].MassesRef();
    first.Calculate_Distributions();
    EXPECT_EQ(first.GetPatterns()[2].MassesRef(), masses);
}

TEST(RepresentativeIsotopePattern, AFixedPartSeriesAddsWholeBlocksFromTheFixedPartsMass)
{
    CRepresentativeIsotopePattern series;
    series.m_pPerioTab = CPerioTab::GetInstance();
    // H2O (18.0106) raises the start from 0; the step is 100 (above the
    // block's 57.02): n = round((m - 18.0106) / 57.02) = 0, 2, 4.
    ASSERT_EQ(series.SetCompositions("H2O", "C2H3NO", 0.0, 300.0, 100.0, 0.0), 0U);
    const auto& compositions = series.GetCompositions();
    ASSERT_EQ(compositions.size(), 3U);
    const double water = ComputeMonoisotopicMass(Formula("H2O"));
    EXPECT_NEAR(ComputeMonoisotopicMass(compositions[0]), water, 1e-9);
    // From 18.01 the targets are 118.01 and 218.01. 100 / 57.02 = 1.75 rounds to 2 blocks and 200
    // / 57.02 = 3.51 to 4, so water plus C4H6N2O2 gives C4H8N2O3, and water plus C8H12N4O4 gives
    // C8H14N4O5.
    const char* const expected[] = {"H2O", "C4H8N2O3", "C8H14N4O5"};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ComputeMonoisotopicMass(compositions[i]), ComputeMonoisotopicMass(Formula(expected[i])), 1e-9);
        EXPECT_NEAR(ComputeAverageMass(compositions[i]), ComputeAverageMass(Formula(expected[i])), 1e-9);
    }
}

TEST(RepresentativeIsotopePattern, SeriesThatWouldNotEndOrWouldBeHugeOrHaveNoBlockMassAreRefused)
{
    const double bound = static_cast<double>(CRepresentativeIsotopePattern::kMaxSeriesCompositions);
    struct SCase
    {
        const char* name;
        const char* block;
        double from;
        double to;
        double step;
        double growth;
        uint32_t status;
        size_t added;
    };
    // "H" weighs 1.0078, so a step of 10 governs: [0, 10 x bound - 5) holds
    // exactly the bound, one step further one more.
    const SCase cases[] = {
        {"a block without mass", "C0", 0.0, 1000.0, 100.0, 0.0, 3, 0},
        {"an empty block", "", 0.0, 1000.0, 100.0, 0.0, 3, 0},
        {"a range without end", kBlock, 0.0, std::numeric_limits<double>::infinity(), 100.0, 0.0, 3, 0},
        {"a range not a number", kBlock, std::numeric_limits<double>::quiet_NaN(), 1000.0, 100.0, 0.0, 3, 0},
        {"an empty range", kBlock, 500.0, 500.0, 100.0, 0.0, 0, 0},
        {"at the bound", "H", 0.0, 10.0 * bound - 5.0, 10.0, 0.0, 0,
         CRepresentativeIsotopePattern::kMaxSeriesCompositions},
        {"one above the bound", "H", 0.0, 10.0 * bound + 5.0, 10.0, 0.0, 3, 0},
        {"a billion entries", "H", 0.0, 1e9, 0.0, 0.0, 3, 0},
        {"shrinking steps", kBlock, 0.0, 1e6, 100.0, -0.5, 3, 0},
        {"steps turning negative", kBlock, 0.0, 1e6, 100.0, -2.0, 3, 0},
    };
    // The last two cases start with a step of about 113.45. A growth of -0.5 halves it each time,
    // so the sum stays below 227 and cannot reach 1e6; a growth of -2 flips its sign, so the
    // masses go back and forth. Both need a refusal, or the loop would not end.
    for (const SCase& c : cases)
    {
        // The overloads with and without a fixed part must agree on status and on the number of
        // entries added.
        for (const bool fixedPart : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (fixedPart ? ", fixed part" : ""));
            CRepresentativeIsotopePattern series;
            series.m_pPerioTab = CPerioTab::GetInstance();
            // Fills the series first, so that a refused call has something it could damage.
            ASSERT_EQ(series.SetCompositions(kBlock, 0.0, 300.0, 100.0, 0.0), 0U);
            const std::vector<AtomComposition_t> before = series.GetCompositions();
            const uint32_t added = fixedPart ? series.AddCompositions("", c.block, c.from, c.to, c.step, c.growth)
                                             : series.AddCompositions(c.block, c.from, c.to, c.step, c.growth);
            EXPECT_EQ(added, c.status);
            // AddCompositions appends. An empty range is therefore a success that adds nothing,
            // while a refusal reports 3 and adds nothing.
            EXPECT_EQ(series.GetCompositions().size(), before.size() + c.added);
            if (c.status != 0)
            {
                EXPECT_TRUE(SameCompositions(series.GetCompositions(), before));
                // Setting a refused series keeps the compositions there were.
                const uint32_t set = fixedPart ? series.SetCompositions("", c.block, c.from, c.to, c.step, c.growth)
                                               : series.SetCompositions(c.block, c.from, c.to, c.step, c.growth);
                EXPECT_EQ(set, c.status);
                EXPECT_TRUE(SameCompositions(series.GetCompositions(), before));
            }
        }
    }
}

TEST(RepresentativeIsotopePattern, TheLookupTableHoldsTheNearestPositionAndTheLastAboveIt)
{
    CRepresentativeIsotopePattern series;
    // There are no patterns yet; this call sets the grid step of 1 that BuildLookupTable then
    // works with, so entry g stands for mass g.
    series.BuildLookupTables(1.0);
    std::vector<uint32_t> table(31, 0);
    std::vector<uint32_t> order;
    series.BuildLookupTable(table, order, {10.0, 20.0, 30.0});
    for (size_t g = 0; g < 31; ++g)
    {
        // Grid mass 30 and above: the last position (it used to keep 0 and
        // bracket the first two patterns there).
        const uint32_t expected = g < 20 ? 0 : g < 30 ? 1 : 2;
        // An entry changes when the grid reaches the next mass, not halfway to it: at 19 the table
        // still gives position 0, although 20 is nearer than 10. Below the first mass it gives 0
        // as well.
        EXPECT_EQ(table[g], expected) << g;
    }
    std::vector<uint32_t> unsorted(31, 0);
    // Table entries are positions in mass order, and order turns them back into storage indices.
    // The masses 10, 20 and 30 are stored at 1, 2 and 0, hence {1, 2, 0}.
    series.BuildLookupTable(unsorted, order, {30.0, 10.0, 20.0});
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0}));
}

TEST(RepresentativeIsotopePattern, GridStepsThatMakeNoUsableTableAreRefused)
{
    // Series has already built usable tables, so the loop also shows that a refused step clears
    // them and does not leave the old ones in use.
    CRepresentativeIsotopePattern series = Series(1000.0, 3000.0, 1000.0);
    // The first four steps cannot divide a mass range into a grid. The last one could, but masses
    // near 2000 would need about two billion entries per table.
    for (const double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 1e-6})
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(series.BuildLookupTables(step), 3U);
        EXPECT_TRUE(series.GetLookupTable(0).empty());
        CIsotopePatternAttributes record;
        // Without tables a query reports 3 and leaves the record as it was, even though the
        // patterns themselves are still there.
        EXPECT_EQ(series.GetIsotopePattern(1500.0, 0, 1, record), 3U);
        EXPECT_TRUE(record.MassesRef().empty());
    }
}

TEST(RepresentativeIsotopePattern, QueriesAtOrBeyondThePatternsUseOnePatternAlone)
{
    const CRepresentativeIsotopePattern series = Series(1000.0, 4500.0, 1000.0);
    const auto& patterns = series.GetPatterns();
    ASSERT_EQ(patterns.size(), 4U);
    struct SCase
    {
        double x;
        size_t pattern;
    };
    // Read from the pattern and not written as 2000, because atom counts are rounded and the real
    // mass differs from the nominal one.
    const double at = patterns[1].GetReferenceMass0();
    // The queries cover an exact hit, masses below the first pattern, and masses above the last.
    // 1e300 fits no integer index, so the range has to be checked before the mass is turned into a
    // grid position.
    const SCase cases[] = {{at, 1},      {0.0, 0},     {10.0, 0},     {500.0, 0},
                           {9000.0, 3},  {4200.0, 3},  {1e6, 3},      {1e300, 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        CIsotopePatternAttributes record;
        ASSERT_EQ(series.GetIsotopePattern(c.x, 0, 1, record), 0U);
        const CIsotopePatternAttributes& p = patterns[c.pattern];
        ASSERT_EQ(record.MassesRef().size(), p.MassesRef().size());
        // A single pattern is moved as a whole so that its reference mass lands on x; its
        // intensities stay as they are.
        const double offset = c.x - p.GetReferenceMass0();
        for (size_t i = 0; i < p.MassesRef().size(); ++i)
        {
            // The tolerance grows with x, since neighbouring doubles near 1e300 lie far more than
            // 1e-9 apart.
            EXPECT_NEAR(record.MassesRef()[i], p.MassesRef()[i] + offset, 1e-9 * std::max(1.0, std::fabs(c.x)));
            EXPECT_NEAR(record.IntensitiesRef()[i], p.IntensitiesRef()[i], 1e-12);
            EXPECT_GE(record.IntensitiesRef()[i], 0.0);
        }
        EXPECT_NEAR(record.GetReferenceMass0(), c.x, 1e-9 * std::max(1.0, std::fabs(c.x)));
    }
    CIsotopePatternAttributes record;
    record.SetMasses({7.0});
    EXPECT_EQ(series.GetIsotopePattern(std::numeric_limits<double>::quiet_NaN(), 0, 1, record), 3U);
    EXPECT_EQ(series.GetIsotopePattern(std::numeric_limits<double>::infinity(), 3, 1, record), 3U);
    // The refused queries must not have touched the record, which still holds the mass set above.
    EXPECT_EQ(record.MassesRef(), (std::vector<double>{7.0}));
    const CRepresentativeIsotopePattern empty;
    EXPECT_EQ(empty.GetIsotopePattern(1000.0, 0, 1, record), 3U);
}

TEST(RepresentativeIsotopePattern, OtherKindsAndExtremeChargesGiveFinitePatterns)
{
    const CRepresentativeIsotopePattern series = Series(1000.0, 4500.0, 1000.0);
    // Any kind above 3 uses the kind-0 table (and its accessors do too,
    // instead of reading past the four tables).
    for (const size_t kind : {size_t{4}, size_t{7}, size_t{1000}})
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(series.GetLookupTable(kind), series.GetLookupTable(0));
        EXPECT_EQ(series.GetSortedOrder(kind), series.GetSortedOrder(0));
    }
    struct SCase
    {
        double x;
        uint32_t kind;
        int32_t charge;
    };
    // The magnitude of the smallest int32_t is 2^31, which does not fit that type, so it has to be
    // formed in a wider one. Negative masses are accepted as queries and must give finite peaks
    // too.
    const SCase cases[] = {
        {1500.0, 4, 1},  {1500.0, 0xFFFFFFFFU, 2}, {1500.0, 3, std::numeric_limits<int32_t>::min()},
        {1500.0, 0, std::numeric_limits<int32_t>::max()}, {-1500.0, 3, 1}, {-1e300, 0, -5},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.x << " kind " << c.kind << " charge " << c.charge);
        CIsotopePatternAttributes record;
        ASSERT_EQ(series.GetIsotopePattern(c.x, c.kind, c.charge, record), 0U);
        ASSERT_FALSE(record.MassesRef().empty());
        ASSERT_EQ(record.MassesRef().size(), record.IntensitiesRef().size());
        double largest = 0.0;
        for (size_t i = 0; i < record.MassesRef().size(); ++i)
        {
            EXPECT_TRUE(std::isfinite(record.MassesRef()[i])) << i;
            EXPECT_GE(record.IntensitiesRef()[i], 0.0) << i;
            EXPECT_LE(record.IntensitiesRef()[i], 1.0) << i;
            largest = std::max(largest, record.IntensitiesRef()[i]);
        }
        // Exact equality holds because a value divided by itself is 1; the largest peak is the one
        // the others are scaled by.
        EXPECT_EQ(largest, 1.0);
    }
}

TEST(RepresentativeIsotopePattern, EveryGridPointOutsideThePatternsUsesTheEndPatternAlone)
{
    const CRepresentativeIsotopePattern series = Series(1000.0, 4500.0, 1000.0);
    const auto& patterns = series.GetPatterns();
    const double first = patterns.front().GetReferenceMass0();
    const double last = patterns.back().GetReferenceMass0();
    // A failed ASSERT inside the lambda ends just this one call, so the loops below go on to the
    // next mass.
    auto expectAlone = [&](double x, const CIsotopePatternAttributes& p) {
        CIsotopePatternAttributes record;
        ASSERT_EQ(series.GetIsotopePattern(x, 0, 1, record), 0U) << x;
        // Compared exactly, so even a tiny share of a neighbouring pattern would show.
        ASSERT_EQ(record.IntensitiesRef(), p.IntensitiesRef()) << x;
        EXPECT_NEAR(record.MassesRef().front(), p.MassesRef().front() + (x - p.GetReferenceMass0()), 1e-9) << x;
    };
    for (double x = 0.0; x < first; x += 1.0)
    {
        expectAlone(x, patterns.front());
    }
    // With a grid step of 1 the table size is about the largest mass it covers. The extra 50 takes
    // the queries past the end of the table, where no entry can be read.
    const double end = static_cast<double>(series.GetLookupTable(0).size()) + 50.0;
    for (double x = std::ceil(last); x < end; x += 1.0)
    {
        expectAlone(x, patterns.back());
    }
}

TEST(RepresentativeIsotopePattern, TheBracketingPatternsAreNeighboursInMassOrderNotInStorage)
{
    // A second series appended after the first: stored at 100, 200, 300,
    // then 50, 150. Peak 1 is 0.5 in the first series and 0.2 in the second.
    CGivenPatterns twoSeries;
    twoSeries.Give({Pattern({100.0, 101.0}, {1.0, 0.5}), Pattern({200.0, 201.0}, {1.0, 0.5}),
                    Pattern({300.0, 301.0}, {1.0, 0.5}), Pattern({50.0, 51.0}, {1.0, 0.2}),
                    Pattern({150.0, 151.0}, {1.0, 0.2})});
    // Each query is bracketed in mass order. At 120 the neighbours are 100 and 150 with weights
    // 0.6 and 0.4, so peak 1 is 0.6 * 0.5 + 0.4 * 0.2 = 0.38. The storage neighbours 100 and 200
    // would give 0.5.
    ASSERT_EQ(twoSeries.BuildLookupTables(1.0), 0U);
    struct SCase
    {
        double x;
        double peak1;
    };
    // 120 and 140 lie between 100 and 150, 170 and 190 between 150 and 200.
    for (const SCase& c : {SCase{120.0, 0.38}, SCase{140.0, 0.26}, SCase{170.0, 0.32}, SCase{190.0, 0.44},
                           SCase{75.0, 0.35}, SCase{250.0, 0.5}, SCase{40.0, 0.2}, SCase{150.0, 0.2}})
    {
        SCOPED_TRACE(c.x);
        CIsotopePatternAttributes record;
        ASSERT_EQ(twoSeries.GetIsotopePattern(c.x, 0, 1, record), 0U);
        ASSERT_EQ(record.IntensitiesRef().size(), 2U);
        EXPECT_NEAR(record.IntensitiesRef()[0], 1.0, 1e-12);
        EXPECT_NEAR(record.IntensitiesRef()[1], c.peak1, 1e-12);
        EXPECT_NEAR(record.GetReferenceMass0(), c.x, 1e-9);
    }
}

TEST(RepresentativeIsotopePattern, ChargesCountByMagnitudeAndKindThreePutsTheLargestPeakAtX)
{
    const CRepresentativeIsotopePattern series = Series(1000.0, 4500.0, 1000.0);
    CIsotopePatternAttributes one;
    CIsotopePatternAttributes zero;
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 3, 1, one), 0U);
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 3, 0, zero), 0U);
    // Charge 0 is treated as charge 1, so nothing is divided by zero.
    EXPECT_EQ(one.MassesRef(), zero.MassesRef());
    const uint32_t top = one.GetLargestPeakIndex();
    // For kind 3 the top peak must equal x exactly, not just closely, and so must reference mass
    // 3.
    EXPECT_EQ(one.MassesRef()[top], 1234.5);
    EXPECT_EQ(one.GetReferenceMass3(), 1234.5);
    EXPECT_EQ(one.IntensitiesRef()[top], 1.0);

    CIsotopePatternAttributes two;
    CIsotopePatternAttributes minusTwo;
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 0, 2, two), 0U);
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 0, -2, minusTwo), 0U);
    EXPECT_EQ(two.MassesRef(), minusTwo.MassesRef());
    EXPECT_NEAR(two.GetReferenceMass0(), 1234.5, 1e-9);
    // Isotope peaks lie about 1 apart, so two charges halve the distance; the tolerance leaves
    // room for the true spacing being slightly above 1.
    EXPECT_NEAR(two.MassesRef()[1] - two.MassesRef()[0], 0.5, 0.01);

    // Every kind puts its own reference mass at x; the other two of kinds
    // 0 to 2 keep their distances (0.1 apart here), divided by the charge.
    CGivenPatterns distinct;
    distinct.Give({Pattern({1000.0, 1001.0, 1002.0}, {1.0, 0.6, 0.2}), Pattern({2000.0, 2001.0, 2002.0}, {1.0, 0.7, 0.3})});
    ASSERT_EQ(distinct.BuildLookupTables(1.0), 0U);
    for (const int32_t charge : {1, 2})
    {
        for (const uint32_t kind : {0U, 1U, 2U})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " charge " << charge);
            CIsotopePatternAttributes record;
            ASSERT_EQ(distinct.GetIsotopePattern(734.5, kind, charge, record), 0U);
            for (uint32_t other = 0; other < 3; ++other)
            {
                // For kind 0 and charge 2, reference mass 2 lies 0.1 * 2 / 2 = 0.1 above x, at
                // 734.6. For kind 2 and charge 1, reference mass 0 lies 0.2 below it, at 734.3.
                const double apart = 0.1 * (static_cast<double>(other) - static_cast<double>(kind)) / charge;
                EXPECT_NEAR(record.GetReferenceMass(other), 734.5 + apart, 1e-9) << other;
            }
            EXPECT_NEAR(record.MassesRef()[0], record.GetReferenceMass0(), 1e-9);
        }
    }
}

TEST(RepresentativeIsotopePattern, InterpolationWeighsTheTwoBracketingPatterns)
{
    // Equal peak counts at the midpoint: weights 0.5, B's masses.
    CGivenPatterns equal;
    equal.Give({Pattern({1000.0, 1001.0, 1002.0}, {1.0, 0.6, 0.2}), Pattern({2000.0, 2001.1, 2002.2}, {0.8, 1.0, 0.4})});
    ASSERT_EQ(equal.BuildLookupTables(1.0), 0U);
    CIsotopePatternAttributes mid;
    ASSERT_EQ(equal.GetIsotopePattern(1500.0, 0, 1, mid), 0U);
    const std::vector<double> masses{1500.0, 1501.1, 1502.2};
    // The means are (1.0 + 0.8) / 2 = 0.9, (0.6 + 1.0) / 2 = 0.8 and (0.2 + 0.4) / 2 = 0.3.
    // Dividing by the largest, 0.9, scales the top peak back to 1.
    const std::vector<double> heights{1.0, 0.8 / 0.9, 0.3 / 0.9};
    ASSERT_EQ(mid.MassesRef().size(), 3U);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(mid.MassesRef()[i], masses[i], 1e-9);
        EXPECT_NEAR(mid.IntensitiesRef()[i], heights[i], 1e-12);
    }
    // The index has to be found anew after mixing: peak 0 wins here, although pattern B on its own
    // has its largest peak at 1.
    EXPECT_EQ(mid.GetLargestPeakIndex(), 0U);

    // Three against four peaks: the fourth is kept only more than 0.5 above
    // the third.
    // At 1500 B is the nearer pattern (a tie), at 1200 A is (weights 0.8
    // and 0.2): the overlap takes the nearer one's masses, the fourth peak
    // B's.
    struct SCase
    {
        double x;
        double fourth;
        std::vector<double> masses;
        double peak1;
        double peak3;
    };
    // Moved to 1500, a fourth peak at 2003.0 lies at 1503.0, 0.8 above the third, and stays; one
    // at 2002.4 lies just 0.2 above and goes. Pattern A has no fourth peak, so B's 0.3 is merely
    // weighted: 0.15 at 1500 and 0.2 * 0.3 = 0.06 at 1200. Peak 1 at 1200 is 0.8 * 0.5 + 0.2 * 0.8
    // = 0.56.
    const SCase uneven4[] = {
        {1500.0, 2003.0, {1500.0, 1501.1, 1502.2, 1503.0}, 0.65, 0.15},
        {1500.0, 2002.4, {1500.0, 1501.1, 1502.2}, 0.65, 0.0},
        {1200.0, 2003.0, {1200.0, 1201.0, 1202.0, 1203.0}, 0.56, 0.06},
        {1200.0, 2002.4, {1200.0, 1201.0, 1202.0}, 0.56, 0.0},
    };
    for (const SCase& c : uneven4)
    {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.fourth);
        CGivenPatterns uneven;
        uneven.Give({Pattern({1000.0, 1001.0, 1002.0}, {1.0, 0.5, 0.2}),
                     Pattern({2000.0, 2001.1, 2002.2, c.fourth}, {1.0, 0.8, 0.5, 0.3})});
        ASSERT_EQ(uneven.BuildLookupTables(1.0), 0U);
        CIsotopePatternAttributes record;
        ASSERT_EQ(uneven.GetIsotopePattern(c.x, 0, 1, record), 0U);
        ASSERT_EQ(record.MassesRef().size(), c.masses.size());
        for (size_t i = 0; i < c.masses.size(); ++i)
        {
            EXPECT_NEAR(record.MassesRef()[i], c.masses[i], 1e-9) << i;
        }
        EXPECT_NEAR(record.IntensitiesRef()[1], c.peak1, 1e-12);
        // For a pattern cut to three peaks peak3 is a filler, and index 3 would be out of range.
        if (c.masses.size() == 4)
        {
            EXPECT_NEAR(record.IntensitiesRef()[3], c.peak3, 1e-12);
        }
    }

    // Every score 0: shift 2, which leaves B's low end alone.
    CGivenPatterns flat;
    flat.Give({Pattern({1000.0, 1001.0}, {1.0, 0.0}), Pattern({2000.0, 2001.0}, {1.0, 0.0})});
    ASSERT_EQ(flat.BuildLookupTables(1.0), 0U);
    CIsotopePatternAttributes shifted;
    ASSERT_EQ(flat.GetIsotopePattern(1100.0, 0, 1, shifted), 0U);
    // Both patterns have the same shape, so the result is that shape moved to 1100, with the empty
    // second peak kept.
    EXPECT_EQ(shifted.MassesRef(), (std::vector<double>{1100.0, 1101.0}));
    EXPECT_EQ(shifted.IntensitiesRef(), (std::vector<double>{1.0, 0.0}));

    // Nothing positive to normalise by, or an inconsistent pattern: 6.
    CGivenPatterns zeros;
    zeros.Give({Pattern({1000.0}, {0.0}), Pattern({2000.0}, {0.0})});
    zeros.BuildLookupTables(1.0);
    CIsotopePatternAttributes untouched;
    untouched.SetMasses({1.0});
    // The largest mixed intensity is 0, so scaling to 1 would divide by zero. The query reports 6
    // and leaves the record as it was.
    EXPECT_EQ(zeros.GetIsotopePattern(1500.0, 0, 1, untouched), 6U);
    EXPECT_EQ(untouched.MassesRef(), (std::vector<double>{1.0}));
    CGivenPatterns broken;
    // Two masses but one intensity: reading both lists by the same index would run past the
    // shorter one.
    CIsotopePatternAttributes bad = Pattern({1000.0, 1001.0}, {1.0});
    broken.Give({bad, Pattern({2000.0}, {1.0})});
    broken.BuildLookupTables(1.0);
    EXPECT_EQ(broken.GetIsotopePattern(1500.0, 0, 1, untouched), 6U);
}

TEST(RepresentativeIsotopePattern, TablesAreListedAndAMissingFolderIsReported)
{
    CGivenPatterns given;
    given.Give({Pattern({10.0}, {1.0}), Pattern({20.0}, {1.0})});
    given.BuildLookupTables(5.0);
    std::ostringstream out;
    given.WriteLookupTables(out);
    // Patterns come first, one peak per line and a blank line after each, followed by the tables
    // under their names.
    EXPECT_EQ(out.str().substr(0, 36), "10 1\n\n20 1\n\nRealMonoisotopicPeaks\n0 ");
    EXPECT_NE(out.str().find("LargestPeaks\n0 0 0 0 10\n"), std::string::npos);

    // The whole text, with the largest peaks apart from the monoisotopic
    // ones: a grid point passing a mass chooses by distance (the lower on a
    // tie), from the largest mass on the last position holds.
    CGivenPatterns apart;
    CIsotopePatternAttributes low = Pattern({10.0, 11.0}, {0.4, 1.0});
    CIsotopePatternAttributes high = Pattern({20.0, 21.0}, {0.4, 1.0});
    // Pattern() puts reference mass 3 on the first peak. Moving it to the real top peak makes the
    // two printed tables differ.
    low.SetReferenceMass3(11.0);
    high.SetReferenceMass3(21.0);
    apart.Give({low, high});
    ASSERT_EQ(apart.BuildLookupTables(5.0), 0U);
    std::ostringstream text;
    apart.WriteLookupTables(text);
    // A table line starts with the grid index and its mass, index times 5, and ends with the
    // reference mass of the pattern found. At grid mass 20 the first table has reached its second
    // pattern, while the other still holds 11 because 21 is not reached.
    EXPECT_EQ(text.str(), "10 0.4\n11 1\n\n20 0.4\n21 1\n\n"
                          "RealMonoisotopicPeaks\n0 0 0 0 10\n1 5 0 0 10\n2 10 0 0 10\n3 15 0 0 10\n4 20 1 1 20\n"
                          "LargestPeaks\n0 0 0 0 11\n1 5 0 0 11\n2 10 0 0 11\n3 15 0 0 11\n4 20 0 0 11\n");
    // The folder does not exist, so opening the file fails. Dump_LookupTables has no status to
    // return and reports the failure on stderr, which must be captured before the call.
    const std::string path = std::string(KORU_ISOTOPE_FIXTURES) + "/no such folder/tables.txt";
    testing::internal::CaptureStderr();
    given.Dump_LookupTables(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CRepresentativeIsotopePattern::Dump_LookupTables: Opening " + path + " failed\n");
    // The missing folder must not have been created on the way either.
    EXPECT_FALSE(std::ifstream(path).good());
}
