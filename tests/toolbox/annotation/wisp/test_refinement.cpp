// The joint refit of the accepted records: grouping by index ranges, the
// fitted positions and factors against a SciPy least-squares reference,
// and how the records are moved, scaled and given their profiles.
#include "tests/toolbox/annotation/wisp/WispDetectionTestSupport.h"
#include "tests/toolbox/annotation/wisp/fixtures/joint_refit_fixture.inc"
#include "tests/support/WispPatternChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::Record;

namespace
{

// mass = 1000 + 0.01 index
TransformatorPtr Axis()
{
    // Index 100 is mass 1001.0 and index 300 is 1003.0, so the 400-point vectors used below span
    // masses 1000.00 to 1003.99.
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1000.0, 0.01);
}

// Builds a record from its lines. The first mass and height also become the record's own mass and
// intensity, so both vectors need at least one entry, as front() of an empty vector is undefined.
// A test that wants a record without lines has to clear them afterwards.
tagWispFinderResult Pattern(const std::vector<double>& masses, const std::vector<double>& heights, double lind,
                            double rind)
{
    tagWispFinderResult r = Record(masses.front(), heights.front(), 10.0);
    r.m_dMIsoMass = masses.front();
    r.m_dMassExtra1 = masses.front();
    r.m_dMassExtra3 = masses.front() + 0.3;
    r.m_vPatternMasses = masses;
    r.m_vPatternIntensities = heights;
    // The same 0.05 that Gauss divides by. The two must agree, or data drawn with Gauss would not
    // have the shape the stage is expected to fit and to write into the profiles.
    r.m_dWidthExtra2 = 0.05;
    // The bounds are point indices held as doubles. They are stored unchecked, so tests can pass
    // fractions such as 100.2 or values outside the data such as -20.
    r.m_dWispLeftIndex = lind;
    r.m_dWispRightIndex = rind;
    r.m_dIntensityExtra1 = heights.front();
    r.m_dIntensityExtra2 = 7.0;
    // Like the signal to noise of 10.0 above, these round values are the bases for the scaling
    // checks: after a factor f the stage should leave 30.0 f in m_dAreaExtra2.
    r.m_dWispArea = 20.0;
    r.m_dArea = 20.0;
    r.m_dAreaExtra2 = 30.0;
    return r;
}

// Draws one line of the model at mass x, with the given height at its mean. On the 0.01 axis the
// width of 0.05 is 5 points.
double Gauss(double x, double mean, double height)
{
    const double z = (x - mean) / 0.05;
    // Beyond 7 widths, 0.35 in mass or 35 points, the value is exactly zero instead of a tiny
    // tail. The profile checks compare sums to 1e-9, and this keeps far points at a plain 0.0.
    return std::fabs(z) > 7.0 ? 0.0 : height * std::exp(-0.5 * z * z);
}

// The stage with the fit replaced by given positions and factors.
class CGivenFit : public CWispP_DetectPeaks
{
public:
    // Ignores the data and the transformator and hands back the preset lists, one entry per
    // record. The status is left as the caller set it, so a status seen after EnhanceResults does
    // not come from here.
    void FitPatternGroups(const std::vector<tagWispFinderResult>& records, const TransformatorPtr&,
                          const std::vector<double>&, std::vector<double>& positions, std::vector<double>& factors,
                          uint32_t&) override
    {
        positions = m_Positions;
        factors = m_Factors;
        // A preset list shorter than the records is padded with position 0.0 and factor 1.0, a
        // longer one is cut. This keeps the outputs the same length as the records.
        positions.resize(records.size(), 0.0);
        factors.resize(records.size(), 1.0);
    }
    std::vector<double> m_Positions;
    std::vector<double> m_Factors;
};

// The linear axis 1000 + 0.01 index that throws for every mass range
// starting at index 80 to 99.
class CFailingRanges final : public KORU::TEST::CAxisTransformatorDouble
{
public:
    CFailingRanges() : CAxisTransformatorDouble({1000.0, 0.01, 0.0, 1.0, 4}) {}
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override
    {
        // Cloning has to yield this type. A copy made as the base class could not keep the refusal
        // of ranges, and the failure test would pass through the converter unhindered.
        return Koru::ZOP::NewZOPObject<CFailingRanges>(*this);
    }
    void GetText(std::string& text) const override { text = "failing ranges"; }
    void IndexRangeToMasses(int32_t first, int32_t last, std::vector<double>& masses) const override
    {
        // The smaller end decides, so a reversed range is judged like a forward one. A range 90 to
        // 110 is refused, while 0 to 40 and 120 to 149 go on to the base class.
        if (std::min(first, last) >= 80 && std::min(first, last) < 100)
        {
            // Thrown before the base class is called, so the output vector is still as the caller
            // passed it.
            throw std::runtime_error("range not converted");
        }
        CAxisTransformatorDouble::IndexRangeToMasses(first, last, masses);
    }

private:
    double MassOfRaw(double raw) const override { return m_Values.a + m_Values.b * raw; }
    // The inverse of MassOfRaw, so mass 1001.0 gives index 100 again. It divides by b, which must
    // not be zero.
    double RawOfMass(double mass) const override { return (mass - m_Values.a) / m_Values.b; }
};

} // namespace

// PatternGroupEnds returns one entry per group, the index just past its last record. Two records
// fitted together give {2}, two fitted apart give {1, 2}.
TEST(WispRefinement, RangesLessThanFivePointsApartAreFittedTogether)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> left;
        std::vector<int64_t> right;
        std::vector<size_t> ends;
    };
    // The distance is the left bound minus the right bound of the record before. 34 - 30 = 4 still
    // joins, 35 - 30 = 5 splits. An overlap gives a negative distance, 12 - 90 = -78, and joins as
    // well.
    const Case cases[] = {
        {"4 apart", {10, 34}, {30, 50}, {2}},
        {"5 apart", {10, 35}, {30, 50}, {1, 2}},
        {"deep overlap", {10, 12}, {90, 20}, {2}},
        // Only the record right before counts: 30 is past 20 + 4.
        {"after a short one", {10, 12, 30}, {90, 20, 40}, {2, 3}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CWispP_DetectPeaks::PatternGroupEnds(c.left, c.right), c.ends) << c.name;
    }
}

// BoundedPatternGroupEnds takes the groups from PatternGroupEnds and splits those with more than
// maxMembers records. Existing ends stay, and new ones are put in between until each group is
// small enough.
TEST(WispRefinement, LongChainsAreCutAtTheWidestGaps)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> left;
        std::vector<int64_t> right;
        size_t maxMembers;
        std::vector<size_t> ends;
    };
    // Ranges of 10 points; gaps (left[k] - right[k - 1]) as named.
    const Case cases[] = {
        {"short groups stay", {0, 12, 40, 52, 64}, {10, 22, 50, 62, 74}, 3, {2, 5}},
        // Gaps 3, 1, 4, 0, 2: cut before the gap of 4.
        {"widest gap", {0, 13, 24, 38, 48, 60}, {10, 23, 34, 48, 58, 70}, 3, {3, 6}},
        // Gaps 4, 1, 1, 1, 1, 1: the first cut leaves five, cut again
        // nearest their middle.
        {"cut again", {0, 14, 25, 36, 47, 58, 69}, {10, 24, 35, 46, 57, 68, 79}, 3, {1, 4, 7}},
        {"equal gaps at the middle", {0, 12, 24, 36, 48, 60, 72, 84}, {10, 22, 34, 46, 58, 70, 82, 94}, 2,
         {2, 4, 6, 8}},
        // Overlaps of 5, 1 and 6 points: cut where they overlap least.
        {"overlaps", {0, 5, 13, 17}, {10, 14, 23, 27}, 2, {2, 4}},
        {"one each", {0, 12, 24}, {10, 22, 34}, 1, {1, 2, 3}},
        {"none", {}, {}, 3, {}},
    };
    for (const Case& c : cases)
    {
        // The input groups are computed instead of written out, so the cases also hold the two
        // methods together. In the first case the distance 40 - 22 = 18 already gives {2, 5}, and
        // with a limit of 3 nothing is left to cut.
        const std::vector<size_t> groups = CWispP_DetectPeaks::PatternGroupEnds(c.left, c.right);
        EXPECT_EQ(CWispP_DetectPeaks::BoundedPatternGroupEnds(c.left, c.right, groups, c.maxMembers), c.ends)
            << c.name;
    }
}

// Compares two ways of getting the same numbers: the whole chain in one call, and each record in a
// call of its own. Cutting the chain must not change a pattern by more than the tolerances.
TEST(WispRefinement, ALongChainIsFittedAsEachPatternAlone)
{
    // 300 two-line patterns on ranges 2 points apart, chained into one
    // group, each drawn moved and scaled, with a little noise. Fitted as
    // one they take minutes; in parts, each pattern is where its own fit
    // puts it.
    constexpr size_t kPatterns = 300;
    const KORU::TEST::SWispPatternChain chain = KORU::TEST::MakeWispPatternChain(kPatterns);
    const std::vector<double>& y = chain.y;
    const std::vector<double>& shift = chain.shift;
    const std::vector<double>& scale = chain.scale;
    std::vector<tagWispFinderResult> records;
    for (size_t k = 0; k < kPatterns; ++k)
    {
        const double p = chain.masses[k];
        // Each record starts at the undisturbed mass and heights. The shift and scale used to draw
        // the data are kept out of it, so the fit has to find them.
        records.push_back(Pattern({p, p + 0.5}, {100.0, 50.0}, chain.LeftIndex(k), chain.RightIndex(k)));
    }
    std::vector<int64_t> left;
    std::vector<int64_t> right;
    for (const tagWispFinderResult& r : records)
    {
        left.push_back(static_cast<int64_t>(r.m_dWispLeftIndex));
        right.push_back(static_cast<int64_t>(r.m_dWispRightIndex));
    }
    // Makes sure the chain really is a single group of 300. If it fell apart by itself, the test
    // would no longer show that long groups are divided.
    ASSERT_EQ(CWispP_DetectPeaks::PatternGroupEnds(left, right), (std::vector<size_t>{kPatterns}));

    CWispP_DetectPeaks stage;
    std::vector<double> positions;
    std::vector<double> factors;
    // Starts at 1 because it is checked for still being 1 after 301 fits. A fit that reports a
    // failure would change it.
    uint32_t status = 1;
    stage.FitPatternGroups(records, Axis(), y, positions, factors, status);
    ASSERT_EQ(positions.size(), kPatterns);
    for (size_t k = 0; k < kPatterns; ++k)
    {
        std::vector<double> alonePosition;
        std::vector<double> aloneFactor;
        // A single record leaves no neighbour in the model, so this is the reference for the
        // part-wise fit.
        stage.FitPatternGroups({records[k]}, Axis(), y, alonePosition, aloneFactor, status);
        EXPECT_NEAR(positions[k], alonePosition[0], 2e-5) << k;
        EXPECT_NEAR(factors[k], aloneFactor[0], 1e-4) << k;
        // The tolerance is wider here than against the lone fit, 1e-3 instead of 2e-5. The noise
        // moves both fits away from the drawn position, but moves them alike.
        EXPECT_NEAR(positions[k], records[k].m_vPatternMasses[0] + shift[k], 1e-3) << k;
        EXPECT_NEAR(factors[k], scale[k], 0.02) << k;
    }
    EXPECT_EQ(status, 1u);
}

// TakeFittedPattern accepts or rejects one fitted pair against the mass bounds 1000.0 to 1003.0. A
// position outside is still taken over, but its factor becomes 0.0, so the pattern moves and loses
// its intensity. A negative or undefined factor becomes 0.0 too.
TEST(WispRefinement, FittedPositionsOutsideTheAxisCountNoMore)
{
    struct Case
    {
        const char* name;
        double p;
        double f;
        double position;
        double factor;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{"inside", 1001.0, 1.2, 1001.0, 1.2},
                          {"below", 999.0, 1.2, 999.0, 0.0},
                          {"above", 1003.5, 1.2, 1003.5, 0.0},
                          {"negative factor", 1001.0, -0.3, 1001.0, 0.0},
                          {"factor not a number", 1001.0, nan, 1001.0, 0.0},
                          {"position not a number", nan, 1.2, 1000.5, 0.0}};
    for (const Case& c : cases)
    {
        // Set afresh for each case. 1000.5 differs from each fitted position in the table, so
        // finding it afterwards proves that the undefined position was not written.
        double position = 1000.5;
        double factor = 1.0;
        CWispP_DetectPeaks::TakeFittedPattern(c.p, c.f, 1000.0, 1003.0, position, factor);
        // Exact equality is enough, as values are handed over and not computed. It also fails for
        // NaN, which equals nothing, so no undefined value can slip through.
        EXPECT_EQ(position, c.position) << c.name;
        EXPECT_EQ(factor, c.factor) << c.name;
    }
}

TEST(WispRefinement, OverlappingPatternsAreRecoveredAsByScipy)
{
    CWispP_DetectPeaks stage;
    CWispResult result;
    result.AddWispPeak(Pattern({1001.5, 1002.5}, {80.0, 50.0}, 100.0, 300.0));
    // Added second although it is the lighter one. The checks below expect it as record 0, so the
    // result must be in mass order by the time it is read.
    result.AddWispPeak(Pattern({1001.0, 1002.0}, {100.0, 60.0}, 50.0, 250.0));
    // Filled with 3.0 so that leftovers show: the stage has to overwrite the vector, and a sum
    // added on top of the old content would be off by 3.
    std::vector<double> detect(400, 3.0);
    uint32_t status = 0;
    stage.EnhanceResults(1, result, Axis(), detect, kJointRefitY, kJointRefitY, status);
    EXPECT_EQ(status, 1u);
    const auto& r = result.GetWispPeaks();
    ASSERT_EQ(r.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
    {
        // The reference holds a position and a factor for each record in mass order, so entries 0
        // and 1 belong to the pattern that started at 1001.0.
        const double p = kJointRefitFit[2 * k];
        const double f = kJointRefitFit[2 * k + 1];
        EXPECT_NEAR(r[k].m_dMass, p, 1e-7) << k;
        EXPECT_NEAR(r[k].m_dMIsoMass, p, 1e-7) << k;
        // A pattern moves as a whole. Its lines were 1.0 apart before the fit and have to stay so.
        EXPECT_NEAR(r[k].m_vPatternMasses[1], p + 1.0, 1e-7) << k;
        // The factor is not stored in the record. It is recovered by dividing the new intensity by
        // the starting height, 100 or 80 for the first line and 60 or 50 for the second.
        EXPECT_NEAR(r[k].m_dAbsIntensity / (k == 0 ? 100.0 : 80.0), f, 1e-7) << k;
        EXPECT_NEAR(r[k].m_vPatternIntensities[1] / (k == 0 ? 60.0 : 50.0), f, 1e-7) << k;
        // The index follows the fitted mass and is rounded to the nearest point, not cut: a mass
        // of 1001.018 belongs to index 102.
        EXPECT_EQ(r[k].m_nWispIndex, static_cast<uint32_t>(std::lround((r[k].m_dMass - 1000.0) * 100.0)));
    }
    // The profiles: each record's model over its range, summed into the
    // detection vector (zero elsewhere).
    ASSERT_EQ(r[0].m_vIntensityExtra1.size(), 201u);
    ASSERT_EQ(r[0].m_vMassExtra1.size(), 201u);
    EXPECT_NEAR(r[0].m_vMassExtra1.front(), 1000.5, 1e-9);
    for (size_t i = 0; i < 400; ++i)
    {
        const double x = 1000.0 + 0.01 * static_cast<double>(i);
        double expected = 0.0;
        // Both ends of the range count, which gives 250 - 50 + 1 = 201 points. Between 100 and 250
        // the two ranges overlap, and there the expected value is the sum of both models.
        if (i >= 50 && i <= 250)
        {
            expected += Gauss(x, r[0].m_vPatternMasses[0], r[0].m_vPatternIntensities[0]) +
                        Gauss(x, r[0].m_vPatternMasses[1], r[0].m_vPatternIntensities[1]);
        }
        if (i >= 100 && i <= 300)
        {
            expected += Gauss(x, r[1].m_vPatternMasses[0], r[1].m_vPatternIntensities[0]) +
                        Gauss(x, r[1].m_vPatternMasses[1], r[1].m_vPatternIntensities[1]);
        }
        EXPECT_NEAR(detect[i], expected, 1e-9) << i;
    }
}

TEST(WispRefinement, DataOutsideTheWindowDrivesTheFactorToZeroWhileMassesMove)
{
    // The peak lies at 1000.75, past the record's range 50 .. 70: the fit
    // follows its tail out of the window.
    std::vector<double> y(400, 0.0);
    for (size_t i = 0; i < y.size(); ++i)
    {
        // Inside the range only the rising flank is seen: about 30.3 at index 70, one width below
        // the centre, and almost nothing at index 50, five widths below it.
        y[i] = Gauss(1000.0 + 0.01 * static_cast<double>(i), 1000.75, 50.0);
    }
    CWispP_DetectPeaks stage;
    CWispResult result;
    result.AddWispPeak(Pattern({1000.6}, {50.0}, 50.0, 70.0));
    std::vector<double> detect(400, 0.0);
    uint32_t status = 0;
    stage.EnhanceResults(1, result, Axis(), detect, y, y, status);
    const tagWispFinderResult& r = result.GetWispPeaks().front();
    // The last mass of the range is 1000.7, so the fitted position has left it. The move is kept
    // while the intensities are cleared, the same pairing TakeFittedPattern gives for a position
    // past its bounds.
    EXPECT_GT(r.m_dMass, 1000.7);
    EXPECT_EQ(r.m_dAbsIntensity, 0.0);
    EXPECT_EQ(r.m_vPatternIntensities.front(), 0.0);
    // The area is scaled with the same factor, so it falls to zero together with the intensities.
    EXPECT_EQ(r.m_dWispArea, 0.0);
}

TEST(WispRefinement, FactorsFromTenOnLeaveTheIntensities)
{
    struct Case
    {
        double factor;
        double absi;
    };
    // 10.0 is the first factor that is not applied, so the intensity stays 50. Just below it 9.99
    // still gives 499.5, and 0.0 is applied like any other small factor.
    for (const Case c : {Case{10.0, 50.0}, Case{9.99, 50.0 * 9.99}, Case{0.0, 0.0}})
    {
        CGivenFit stage;
        stage.m_Positions = {1001.02};
        stage.m_Factors = {c.factor};
        CWispResult result;
        tagWispFinderResult record = Pattern({1001.0, 1002.0}, {50.0, 25.0}, 50.0, 250.0);
        // Set 0.005 above the record's mass so that the two can be told apart. The fitted shift of
        // 1001.02 - 1001.0 = 0.02 must move both and keep that distance.
        record.m_dMassExtra2 = 1001.005;
        record.m_bHasMassExtra2 = true;
        result.AddWispPeak(record);
        std::vector<double> detect(400, 0.0);
        const std::vector<double> y(400, 1.0);
        uint32_t status = 0;
        stage.EnhanceResults(1, result, Axis(), detect, y, y, status);
        const tagWispFinderResult& r = result.GetWispPeaks().front();
        EXPECT_EQ(r.m_dAbsIntensity, c.absi) << c.factor;
        // Signal to noise and area follow the intensity ratio: with 9.99 they become 99.9 and
        // 299.7, with 10.0 they stay at 10 and 30.
        EXPECT_EQ(r.m_dSignalToNoise, 10.0 * c.absi / 50.0) << c.factor;
        EXPECT_EQ(r.m_dAreaExtra2, 30.0 * c.absi / 50.0) << c.factor;
        // The masses move by the fitted shift in every case.
        EXPECT_DOUBLE_EQ(r.m_dMass, 1001.02);
        EXPECT_DOUBLE_EQ(r.m_dMassExtra1, 1001.02);
        EXPECT_DOUBLE_EQ(r.m_dMassExtra2, 1001.025);
        EXPECT_DOUBLE_EQ(r.m_dMassExtra3, 1001.32);
        // Moved on by mass - mEMG after the profile was made.
        EXPECT_DOUBLE_EQ(r.m_vPatternMasses[0], 1001.02 - 0.005);
    }
}

TEST(WispRefinement, RecordsOnOneIndexAndWithoutLinesTakeNoPart)
{
    std::vector<double> y(400, 0.0);
    for (size_t i = 0; i < y.size(); ++i)
    {
        // A clear peak 0.03 above the first record. If that record took part in the fit, its
        // position and factor would be drawn away from 1001.0 and 1.0.
        y[i] = Gauss(1000.0 + 0.01 * static_cast<double>(i), 1001.03, 80.0);
    }
    CWispP_DetectPeaks stage;
    CWispResult result;
    // lind and rind truncate to the same index 100.
    result.AddWispPeak(Pattern({1001.0}, {50.0}, 100.2, 100.4));
    tagWispFinderResult bare = Pattern({1002.0}, {50.0}, 150.0, 250.0);
    bare.m_vPatternMasses.clear();
    // An old profile that the stage has to drop, since it cannot make a new one without lines.
    bare.m_vIntensityExtra1 = {1.0, 2.0};
    bare.m_bHasVIntensityExtra1 = true;
    result.AddWispPeak(bare);
    std::vector<double> detect(400, 0.0);
    std::vector<double> positions;
    std::vector<double> factors;
    uint32_t status = 1;
    stage.FitPatternGroups(result.GetWispPeaks(), Axis(), y, positions, factors, status);
    // A record left out keeps its first line's mass and factor 1.0. Without lines there is no such
    // mass and the position is 0.0, which must not be read as a real one: the record has to stay
    // at 1002.0.
    EXPECT_EQ(positions, (std::vector<double>{1001.0, 0.0}));
    EXPECT_EQ(factors, (std::vector<double>{1.0, 1.0}));
    stage.EnhanceResults(1, result, Axis(), detect, y, y, status);
    EXPECT_EQ(status, 1u);
    const auto& r = result.GetWispPeaks();
    EXPECT_EQ(r[0].m_dMass, 1001.0);
    EXPECT_EQ(r[0].m_dAbsIntensity, 50.0);
    // The record without lines stays where it was, without a profile.
    EXPECT_EQ(r[1].m_dMass, 1002.0);
    EXPECT_FALSE(r[1].m_bHasVIntensityExtra1);
    EXPECT_TRUE(r[1].m_vIntensityExtra1.empty());
}

TEST(WispRefinement, EmptyResultZeroesTheDetectionVector)
{
    CWispP_DetectPeaks stage;
    CWispResult result;
    // A vector longer than the data keeps its tail.
    std::vector<double> detect(12, 4.0);
    const std::vector<double> y(10, 1.0);
    uint32_t status = 0;
    stage.EnhanceResults(1, result, Axis(), detect, y, y, status);
    EXPECT_EQ(status, 1u);
    // The 10 points covered by the data are cleared even with no record to draw, and the 2 points
    // beyond them are left alone.
    EXPECT_EQ(detect, (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4}));
}

TEST(WispRefinement, RangesAreCutToTheDataAndFailedConversionsSkipOneRecord)
{
    CGivenFit stage;
    CWispResult result;
    // The first reaches below the data, the second is refused by the
    // transformator, the third past the end of 150 points.
    result.AddWispPeak(Pattern({1000.1}, {50.0}, -20.0, 40.0));
    result.AddWispPeak(Pattern({1001.0}, {50.0}, 90.0, 110.0));
    result.AddWispPeak(Pattern({1001.4}, {50.0}, 120.0, 180.0));
    stage.m_Positions = {1000.1, 1001.0, 1001.4};
    stage.m_Factors = {1.0, 1.0, 1.0};
    std::vector<double> detect(150, 0.0);
    const std::vector<double> y(150, 1.0);
    uint32_t status = 0;
    stage.EnhanceResults(1, result, Koru::ZOP::NewZOPObject<CFailingRanges>(), detect, y, y, status);
    // The failed conversion shows in the status, yet the loop goes on: the third record still gets
    // its profile.
    EXPECT_NE(status, 1u);
    const auto& r = result.GetWispPeaks();
    EXPECT_EQ(r[0].m_dWispLeftIndex, 0.0);
    EXPECT_EQ(r[0].m_vIntensityExtra1.size(), 41u);
    EXPECT_FALSE(r[1].m_bHasVIntensityExtra1);
    EXPECT_EQ(r[2].m_dWispRightIndex, 149.0);
    EXPECT_EQ(r[2].m_vIntensityExtra1.size(), 30u);
    // Index 10 is mass 1000.1 and index 140 is 1001.4, the centres of the first and third pattern,
    // so the full height of 50 is found there.
    EXPECT_NEAR(detect[10], 50.0, 1e-9);
    EXPECT_NEAR(detect[140], 50.0, 1e-9);
    // The centre of the skipped record. The other ranges end at 40 and begin at 120, so any value
    // here could only come from the refused one.
    EXPECT_EQ(detect[100], 0.0);
}
