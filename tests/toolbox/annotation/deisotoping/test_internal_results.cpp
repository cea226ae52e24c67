// The deisotoping's result records: the single-peak record, the threshold
// test and the conversion into WISP records over a real TOF facade.
#include "tests/wun/WunTestSupport.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/annotation/deisotoping/InternalResults.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/core/WispRecord.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the record by value and returns the flagged copy, so a temporary can be marked right
// inside an initialiser list. The five-argument constructor leaves a record unaccepted.
CInternalResults Accepted(CInternalResults r)
{
    r.SetAccepted(true);
    return r;
}

// Builds a record that has only a calculated pattern: no measured pattern, width or
// signal-to-noise is set, so a test can see what the conversion does without them. The two lists
// run in parallel, one intensity per mass.
CInternalResults Pattern(double mass, uint32_t charge, std::vector<double> masses, std::vector<double> intensities)
{
    CInternalResults r;
    r.SetMass(mass);
    r.SetCharge(charge);
    CIsotopePatternAttributes pattern;
    pattern.SetMasses(masses);
    pattern.SetIntensities(intensities);
    r.SetPattern(pattern);
    return r;
}

// The calibrator is built anew for each test. It turns masses into indices, so expected index
// values have to be computed with this same object.
class InternalResults : public ::testing::Test
{
protected:
    CCalibrator m_Calibrator{KORU::TEST::WUN::TOFConstants()};
};

} // namespace

TEST_F(InternalResults, SinglePeakRecordConvertsIntoAOnePeakPatternAroundItsMass)
{
    // The arguments are mass, intensity, width, signal-to-noise and area, in that order. Charge 1
    // and goodness 1.0 are not passed in; they come from the constructor.
    const CInternalResults r(1500.0, 800.0, 0.02, 12.0, 40.0);
    EXPECT_FALSE(r.GetAccepted());
    EXPECT_EQ(r.GetCharge(), 1u);
    EXPECT_EQ(r.GetGoodness(), 1.0);
    EXPECT_EQ(r.GetArea(), 40.0);

    tagWispFinderResult w;
    r.ToWispRecord(m_Calibrator, w);
    EXPECT_EQ(w.m_dMass, 1500.0);
    EXPECT_EQ(w.m_nCharge, 1);
    EXPECT_TRUE(w.m_bHasCharge && w.m_bChargeCertain && w.m_bHasChargeCertain);
    EXPECT_TRUE(w.m_bHasFwhm);
    EXPECT_EQ(w.m_dFwhm, 0.02);
    EXPECT_EQ(w.m_dSignalToNoise, 12.0);
    EXPECT_EQ(w.m_dGoodness, 1.0);
    EXPECT_EQ(w.m_dAbsIntensity, 800.0);
    EXPECT_EQ(w.m_nExtra1, 1u);
    // With charge 1 the bounds lie 0.5 / 1 outside the only pattern mass: 1500 - 0.5 and 1500 +
    // 0.5. Both values are exact in binary, which is why plain equality can be used.
    EXPECT_EQ(w.m_dMassExtra4, 1499.5);
    EXPECT_EQ(w.m_dMassExtra5, 1500.5);
    EXPECT_EQ(w.m_dMassExtra1, 1500.0);
    EXPECT_EQ(w.m_vPatternMasses, std::vector<double>{1500.0});
    EXPECT_EQ(w.m_vPatternIntensities, std::vector<double>{800.0});
    EXPECT_EQ(w.m_vMassExtra1, std::vector<double>{1500.0});
    EXPECT_EQ(w.m_vIntensityExtra1, std::vector<double>{800.0});
    EXPECT_EQ(w.m_dArea, 40.0);
    EXPECT_TRUE(w.m_bHasArea);

    // The bounds as fractional and as point indices of the calibration, in
    // the pattern fields and in the peak part's borders.
    const double low = m_Calibrator.MassToDIndex(1499.5);
    // Taken from the same calibrator with the same masses, so the written indices can be compared
    // exactly and no TOF constants need repeating here.
    const double high = m_Calibrator.MassToDIndex(1500.5);
    EXPECT_LT(low, high);
    EXPECT_EQ(w.m_dWispLeftIndex, low);
    EXPECT_EQ(w.m_dWispRightIndex, high);
    EXPECT_EQ(w.m_dLeftIndex, low);
    EXPECT_EQ(w.m_dRightIndex, high);
    EXPECT_EQ(w.m_nExtra2, m_Calibrator.MassToIndex(1499.5));
    EXPECT_EQ(w.m_nExtra3, m_Calibrator.MassToIndex(1500.5));
    // What the record leaves alone.
    EXPECT_FALSE(w.m_bHasIndex || w.m_bHasDoubleIndex || w.m_bHasLeftY || w.m_bHasRightY);
    EXPECT_FALSE(w.m_bHasExtra6 || w.m_bHasVMassExtra2 || w.m_bHasVIntensityExtra3);
}

TEST_F(InternalResults, PatternBoundsLieHalfASpacingOfTheChargeOutsideAndTheCentroidIsWeighted)
{
    const CInternalResults r = Pattern(1000.0, 2, {1000.0, 1000.5, 1001.0}, {1.0, 3.0, 1.0});
    tagWispFinderResult w;
    r.ToWispRecord(m_Calibrator, w);
    EXPECT_EQ(w.m_nCharge, 2);
    // Charge 2 gives a margin of 0.5 / 2 = 0.25: 1000.0 - 0.25 = 999.75 below the first mass and
    // 1001.0 + 0.25 = 1001.25 above the last.
    EXPECT_EQ(w.m_dMassExtra4, 999.75);
    EXPECT_EQ(w.m_dMassExtra5, 1001.25);
    // The intensity-weighted mean is (1000.0 * 1 + 1000.5 * 3 + 1001.0 * 1) / 5 = 5002.5 / 5 =
    // 1000.5.
    EXPECT_DOUBLE_EQ(w.m_dMassExtra1, 1000.5);
    EXPECT_EQ(w.m_dAbsIntensity, 3.0);
    EXPECT_EQ(w.m_nExtra1, 3u);
    // No measured peaks, no areas: no measured lists, area 0.
    EXPECT_FALSE(w.m_bHasVMassExtra1 || w.m_bHasVIntensityExtra1);
    EXPECT_TRUE(w.m_bHasArea);
    EXPECT_EQ(w.m_dArea, 0.0);
}

TEST_F(InternalResults, ZeroWidthLeavesTheFwhmUnsetAndNaNIsWritten)
{
    struct SCase
    {
        double width;
        bool written;
    };
    // Only a width equal to 0 counts as not set. NaN compares unequal to 0, so it is written like
    // an ordinary width; a test for width > 0 would drop it.
    for (const SCase c : {SCase{0.0, false}, SCase{kNaN, true}, SCase{0.3, true}})
    {
        tagWispFinderResult w;
        CInternalResults(900.0, 10.0, c.width, 5.0, 1.0).ToWispRecord(m_Calibrator, w);
        EXPECT_EQ(w.m_bHasFwhm, c.written) << c.width;
        if (c.written)
        {
            // NaN never equals itself, so that case needs isnan on both sides in place of a
            // comparison.
            EXPECT_TRUE(std::isnan(c.width) ? std::isnan(w.m_dFwhm) : w.m_dFwhm == c.width);
        }
    }
}

TEST_F(InternalResults, EmptyPatternGivesCountZeroNoIntensityAndTheMassAsCentroid)
{
    CInternalResults r;
    r.SetMass(750.0);
    r.SetCharge(3);
    tagWispFinderResult w;
    r.ToWispRecord(m_Calibrator, w);
    // The count is written even for an empty pattern, so a reader can tell zero peaks from a count
    // that was never set. The bounds have no first or last mass to start from and stay unset,
    // together with the indices derived from them.
    EXPECT_TRUE(w.m_bHasExtra1);
    EXPECT_EQ(w.m_nExtra1, 0u);
    EXPECT_FALSE(w.m_bHasAbsIntensity);
    EXPECT_EQ(w.m_dMassExtra1, 750.0);
    EXPECT_FALSE(w.m_bHasMassExtra4 || w.m_bHasMassExtra5 || w.m_bHasWispLeftIndex || w.m_bHasExtra2);
    EXPECT_FALSE(w.m_bHasPatternMasses || w.m_bHasLeftIndex);
}

TEST_F(InternalResults, FirstLargestPatternIntensityAndTheSumOfTheAreas)
{
    CInternalResults r = Pattern(500.0, 1, {500.0, 501.0, 502.0}, {4.0, 7.0, 7.0});
    EXPECT_EQ(r.GetMaxPatternIntensity(), 7.0);
    EXPECT_EQ(CInternalResults().GetMaxPatternIntensity(), 0.0);
    EXPECT_EQ(r.GetArea(), 0.0);
    CIsotopePatternAttributes measured;
    // The area is the sum of the measured pattern's extra values, 1.5 + 2.5 + 4.0 = 8.0. Before a
    // measured pattern is set, the sum is 0.
    measured.SetExtraValues({1.5, 2.5, 4.0});
    r.SetMeasuredPattern(measured);
    EXPECT_EQ(r.GetArea(), 8.0);
}

TEST(InternalResultsThresholds, ValuesEqualToTheThresholdsPassAndASmallAreaAlwaysFails)
{
    struct SCase
    {
        const char* name;
        CInternalResults record;
        double snThreshold;
        double intensityThreshold;
        bool accepted;
    };
    // The two NaN rows fix the form of the comparisons. A NaN signal-to-noise passes, as with sn <
    // threshold as the reason to reject, while a NaN area fails, as with !(area >= 1e-6). Turning
    // either comparison round changes the result for NaN. The unaccepted row shows that passing
    // every threshold does not set the flag.
    const SCase cases[] = {
        {"equal to both", Accepted(CInternalResults(1000.0, 50.0, 0.1, 4.0, 2.0)), 4.0, 50.0, true},
        {"S/N below", Accepted(CInternalResults(1000.0, 50.0, 0.1, 4.0, 2.0)), 4.0000001, 0.0, false},
        {"intensity below", Accepted(CInternalResults(1000.0, 50.0, 0.1, 4.0, 2.0)), 0.0, 50.0000001, false},
        {"area exactly 1e-6", Accepted(CInternalResults(1000.0, 50.0, 0.1, 4.0, 1e-6)), 0.0, 0.0, true},
        {"area below 1e-6", Accepted(CInternalResults(1000.0, 50.0, 0.1, 4.0, 9e-7)), 0.0, 0.0, false},
        {"area NaN", Accepted(CInternalResults(1000.0, 50.0, 0.1, 4.0, kNaN)), 0.0, 0.0, false},
        {"not accepted stays", CInternalResults(1000.0, 50.0, 0.1, 4.0, 2.0), 0.0, 0.0, false},
        {"NaN S/N passes the strict test", Accepted(CInternalResults(1000.0, 50.0, 0.1, kNaN, 2.0)), 3.0, 0.0, true},
    };
    for (const SCase& c : cases)
    {
        // ApplyThresholds changes the record's flag in place, so it works on a copy of the
        // constant case.
        CInternalResults r = c.record;
        r.ApplyThresholds(c.snThreshold, c.intensityThreshold);
        EXPECT_EQ(r.GetAccepted(), c.accepted) << c.name;
    }
}

TEST_F(InternalResults, ConversionWritesOneRecordPerAcceptedResultInListOrder)
{
    std::vector<CInternalResults> results = {Accepted(CInternalResults(1000.0, 10.0, 0.0, 3.0, 1.0)),
                                             CInternalResults(1100.0, 20.0, 0.0, 3.0, 1.0),
                                             Accepted(CInternalResults(900.0, 30.0, 0.0, 3.0, 1.0))};
    CWispResult wisp;
    tagWispFinderResult old;
    old.SetMass(5.0);
    // Four old records against two expected ones: appending would leave six, and overwriting from
    // the front without shrinking would leave four. The sorted flag is set beforehand so that the
    // later false must come from the conversion.
    wisp.SetWispPeaks({old, old, old, old});
    wisp.SetSorted(true);
    DeisotopingEngine::ConvertResults(results, m_Calibrator, wisp);
    ASSERT_EQ(wisp.GetNumPeaks(), 2u);
    // The output keeps list order, 1000 before 900, and is not sorted by mass, which is why the
    // sorted flag has to be cleared.
    EXPECT_EQ(wisp.GetWispPeaks()[0].m_dMass, 1000.0);
    EXPECT_EQ(wisp.GetWispPeaks()[1].m_dMass, 900.0);
    EXPECT_FALSE(wisp.IsSorted());

    // No accepted result leaves no record.
    results[0].SetAccepted(false);
    // The middle result was never accepted, so now none is left, and the two records of the
    // previous conversion must disappear.
    results[2].SetAccepted(false);
    DeisotopingEngine::ConvertResults(results, m_Calibrator, wisp);
    EXPECT_EQ(wisp.GetNumPeaks(), 0u);
}
