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

const char* const kBlock = "C 4.96188 N 1.35703 O 1.58853 S 0.0394741 H 8.1741";

// Patterns given directly, to reach the interpolation's cases.
class CGivenPatterns : public CRepresentativeIsotopePattern
{
public:
    void Give(std::vector<CIsotopePatternAttributes> patterns) { m_vPatterns = std::move(patterns); }
};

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

CRepresentativeIsotopePattern Series(double from, double to, double step)
{
    CRepresentativeIsotopePattern series;
    series.m_pPerioTab = CPerioTab::GetInstance();
    series.SetCompositions("", kBlock, from, to, step, 0.0);
    series.Calculate_Distributions();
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
    ASSERT_EQ(series.GetCompositions().size(), 751U);
    for (const auto& entry : series.GetCompositions()[0])
    {
        EXPECT_EQ(entry.second, 0.0);
    }
    const double unit = ComputeMonoisotopicMass(Formula(kBlock));
    EXPECT_NEAR(ComputeMonoisotopicMass(series.GetCompositions()[1]), std::max(100.0, unit), 1e-9);

    CRepresentativeIsotopePattern first;
    first.m_pPerioTab = CPerioTab::GetInstance();
    first.SetCompositions("", kBlock, 0.0, 300.0, 100.0, 0.0);
    first.Calculate_Distributions();
    ASSERT_EQ(first.GetPatterns().size(), 3U);
    EXPECT_EQ(first.GetPatterns()[0].MassesRef(), (std::vector<double>{0.0}));
    EXPECT_EQ(first.GetPatterns()[0].IntensitiesRef(), (std::vector<double>{1.0}));
    // Counts are rounded in place; a second run gives the same patterns.
    const auto masses = first.GetPatterns()[2].MassesRef();
    first.Calculate_Distributions();
    EXPECT_EQ(first.GetPatterns()[2].MassesRef(), masses);
}

TEST(RepresentativeIsotopePattern, TheLookupTableHoldsTheNearestPositionAndTheLastAboveIt)
{
    CRepresentativeIsotopePattern series;
    series.BuildLookupTables(1.0);
    std::vector<uint32_t> table(31, 0);
    std::vector<uint32_t> order;
    series.BuildLookupTable(table, order, {10.0, 20.0, 30.0});
    for (size_t g = 0; g < 31; ++g)
    {
        // Grid mass 30 and above: the last position (it used to keep 0 and
        // bracket the first two patterns there).
        const uint32_t expected = g < 20 ? 0 : g < 30 ? 1 : 2;
        EXPECT_EQ(table[g], expected) << g;
    }
    std::vector<uint32_t> unsorted(31, 0);
    series.BuildLookupTable(unsorted, order, {30.0, 10.0, 20.0});
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0}));
}

TEST(RepresentativeIsotopePattern, GridStepsThatMakeNoUsableTableAreRefused)
{
    CRepresentativeIsotopePattern series = Series(1000.0, 3000.0, 1000.0);
    for (const double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 1e-6})
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(series.BuildLookupTables(step), 3U);
        EXPECT_TRUE(series.GetLookupTable(0).empty());
        CIsotopePatternAttributes record;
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
    const double at = patterns[1].GetReferenceMass0();
    const SCase cases[] = {{at, 1},      {0.0, 0},     {10.0, 0},     {500.0, 0},
                           {9000.0, 3},  {4200.0, 3},  {1e6, 3},      {1e300, 3}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.x);
        CIsotopePatternAttributes record;
        ASSERT_EQ(series.GetIsotopePattern(c.x, 0, 1, record), 0U);
        const CIsotopePatternAttributes& p = patterns[c.pattern];
        ASSERT_EQ(record.MassesRef().size(), p.MassesRef().size());
        const double offset = c.x - p.GetReferenceMass0();
        for (size_t i = 0; i < p.MassesRef().size(); ++i)
        {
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
    EXPECT_EQ(record.MassesRef(), (std::vector<double>{7.0}));
    const CRepresentativeIsotopePattern empty;
    EXPECT_EQ(empty.GetIsotopePattern(1000.0, 0, 1, record), 3U);
}

TEST(RepresentativeIsotopePattern, EveryGridPointOutsideThePatternsUsesTheEndPatternAlone)
{
    const CRepresentativeIsotopePattern series = Series(1000.0, 4500.0, 1000.0);
    const auto& patterns = series.GetPatterns();
    const double first = patterns.front().GetReferenceMass0();
    const double last = patterns.back().GetReferenceMass0();
    auto expectAlone = [&](double x, const CIsotopePatternAttributes& p) {
        CIsotopePatternAttributes record;
        ASSERT_EQ(series.GetIsotopePattern(x, 0, 1, record), 0U) << x;
        ASSERT_EQ(record.IntensitiesRef(), p.IntensitiesRef()) << x;
        EXPECT_NEAR(record.MassesRef().front(), p.MassesRef().front() + (x - p.GetReferenceMass0()), 1e-9) << x;
    };
    for (double x = 0.0; x < first; x += 1.0)
    {
        expectAlone(x, patterns.front());
    }
    const double end = static_cast<double>(series.GetLookupTable(0).size()) + 50.0;
    for (double x = std::ceil(last); x < end; x += 1.0)
    {
        expectAlone(x, patterns.back());
    }
}

TEST(RepresentativeIsotopePattern, ChargesCountByMagnitudeAndKindThreePutsTheLargestPeakAtX)
{
    const CRepresentativeIsotopePattern series = Series(1000.0, 4500.0, 1000.0);
    CIsotopePatternAttributes one;
    CIsotopePatternAttributes zero;
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 3, 1, one), 0U);
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 3, 0, zero), 0U);
    EXPECT_EQ(one.MassesRef(), zero.MassesRef());
    const uint32_t top = one.GetLargestPeakIndex();
    EXPECT_EQ(one.MassesRef()[top], 1234.5);
    EXPECT_EQ(one.GetReferenceMass3(), 1234.5);
    EXPECT_EQ(one.IntensitiesRef()[top], 1.0);

    CIsotopePatternAttributes two;
    CIsotopePatternAttributes minusTwo;
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 0, 2, two), 0U);
    ASSERT_EQ(series.GetIsotopePattern(1234.5, 0, -2, minusTwo), 0U);
    EXPECT_EQ(two.MassesRef(), minusTwo.MassesRef());
    EXPECT_NEAR(two.GetReferenceMass0(), 1234.5, 1e-9);
    EXPECT_NEAR(two.MassesRef()[1] - two.MassesRef()[0], 0.5, 0.01);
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
    const std::vector<double> heights{1.0, 0.8 / 0.9, 0.3 / 0.9};
    ASSERT_EQ(mid.MassesRef().size(), 3U);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(mid.MassesRef()[i], masses[i], 1e-9);
        EXPECT_NEAR(mid.IntensitiesRef()[i], heights[i], 1e-12);
    }
    EXPECT_EQ(mid.GetLargestPeakIndex(), 0U);

    // Three against four peaks: the fourth is kept only more than 0.5 above
    // the third.
    struct SCase
    {
        double fourth;
        size_t peaks;
    };
    for (const SCase& c : {SCase{2003.0, 4}, SCase{2002.4, 3}})
    {
        SCOPED_TRACE(c.fourth);
        CGivenPatterns uneven;
        uneven.Give({Pattern({1000.0, 1001.0, 1002.0}, {1.0, 0.5, 0.2}),
                     Pattern({2000.0, 2001.0, 2002.0, c.fourth}, {1.0, 0.8, 0.5, 0.3})});
        ASSERT_EQ(uneven.BuildLookupTables(1.0), 0U);
        CIsotopePatternAttributes record;
        ASSERT_EQ(uneven.GetIsotopePattern(1500.0, 0, 1, record), 0U);
        ASSERT_EQ(record.MassesRef().size(), c.peaks);
        EXPECT_NEAR(record.IntensitiesRef()[1], 0.65, 1e-12);
        if (c.peaks == 4)
        {
            EXPECT_NEAR(record.IntensitiesRef()[3], 0.15, 1e-12);
        }
    }

    // Every score 0: shift 2, which leaves B's low end alone.
    CGivenPatterns flat;
    flat.Give({Pattern({1000.0, 1001.0}, {1.0, 0.0}), Pattern({2000.0, 2001.0}, {1.0, 0.0})});
    ASSERT_EQ(flat.BuildLookupTables(1.0), 0U);
    CIsotopePatternAttributes shifted;
    ASSERT_EQ(flat.GetIsotopePattern(1100.0, 0, 1, shifted), 0U);
    EXPECT_EQ(shifted.MassesRef(), (std::vector<double>{1100.0, 1101.0}));
    EXPECT_EQ(shifted.IntensitiesRef(), (std::vector<double>{1.0, 0.0}));

    // Nothing positive to normalise by, or an inconsistent pattern: 6.
    CGivenPatterns zeros;
    zeros.Give({Pattern({1000.0}, {0.0}), Pattern({2000.0}, {0.0})});
    zeros.BuildLookupTables(1.0);
    CIsotopePatternAttributes untouched;
    untouched.SetMasses({1.0});
    EXPECT_EQ(zeros.GetIsotopePattern(1500.0, 0, 1, untouched), 6U);
    EXPECT_EQ(untouched.MassesRef(), (std::vector<double>{1.0}));
    CGivenPatterns broken;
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
    EXPECT_EQ(out.str().substr(0, 36), "10 1\n\n20 1\n\nRealMonoisotopicPeaks\n0 ");
    EXPECT_NE(out.str().find("LargestPeaks\n0 0 0 0 10\n"), std::string::npos);
    const std::string path = std::string(KORU_ISOTOPE_FIXTURES) + "/no such folder/tables.txt";
    testing::internal::CaptureStderr();
    given.Dump_LookupTables(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CRepresentativeIsotopePattern::Dump_LookupTables: Opening " + path + " failed\n");
    EXPECT_FALSE(std::ifstream(path).good());
}
