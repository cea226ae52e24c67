// The width calculator's entry and evaluation: what it does to a peak list,
// the overlap split, the axes and the bad inputs.

#include "AreaWidthTestSupport.h"

#include "tests/support/TransformatorDoubles.h"
#include "toolbox/calibration/Kite2CalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/area/Area.h"
#include "toolbox/peaks/finders/area/AreaCodes.h"
#include "toolbox/peaks/finders/area/AreaWidthImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::AREA_CODES;

// Version 1 with borders from a table, so that the steps after the border
// search can be seen on their own.
class CFixedBorders final : public CAreaWidthV1Imp
{
public:
    // The table holds one {left, right} pair for each border search, in the order in which the
    // calculator will ask for them.
    explicit CFixedBorders(std::vector<std::pair<int32_t, int32_t>> borders) : m_Borders(std::move(borders))
    {
    }

    // Ignores the derivatives, the neighbours' tops and the ready flag, and hands out the next
    // pair of the table. Because the pairs go by call order and not by peak index, the table must
    // follow the order in which the peaks are evaluated. One search more than there are pairs
    // makes at() throw std::out_of_range.
    void FindBorders(int32_t, int32_t, int32_t, int32_t, const std::vector<double>&, std::vector<double>&,
                     const std::vector<uint32_t>&, const std::vector<uint32_t>&,
                     const AreaWidthTransformatorPtr&, bool&, int32_t, int32_t, int32_t& L,
                     int32_t& R) override
    {
        L = m_Borders.at(m_nNext).first;
        R = m_Borders.at(m_nNext).second;
        ++m_nNext;
    }

private:
    std::vector<std::pair<int32_t, int32_t>> m_Borders;
    // Never reset, so a second run on the same object continues in the table where the first one
    // stopped.
    size_t m_nNext = 0;
};

// Goes into Compute together with kWidths, entry by entry: one start at index 0 and one width.
const std::vector<uint32_t> kStarts{0};

// Every record with the same flags and values.
bool Unchanged(const CPeakFinderResult& now, const CPeakFinderResult& before)
{
    // Neighbouring doubles near 1.0 are 2.2e-16 apart, so with this tolerance a change in the last
    // bit of any value of ordinary size already counts as a difference.
    constexpr double t = 1e-300;
    return now.IsEqual(before, t, t, t, t, t, t, t, t, t);
}
const std::vector<uint32_t> kWidths{3};

// Appends the peaks by rising index and leaves the list unsorted. The spectrum must have at least
// 71 points, since the second top is taken at index 70.
CPeakFinderResult TwoPeaks(const std::vector<double>& y, const AreaWidthTransformatorPtr& axis)
{
    CPeakFinderResult list;
    list.AppendPeak(LocatedAt(y, 30, axis));
    list.AppendPeak(LocatedAt(y, 70, axis));
    return list;
}

// The tops lie 40 points apart, so the two Gaussians hardly touch: at index 50 the wider one is 5
// standard deviations from its centre and adds about 600 * exp(-12.5) = 0.002. The higher peak has
// the lower index, so ascending intensity reverses the mass order, which the sorting test relies
// on.
std::vector<double> TwoPeakSpectrum()
{
    auto y = Gaussian(100, 30.0, 3.0, 1000.0);
    AddGaussian(y, 70.0, 4.0, 600.0);
    return y;
}

// Reference value for the areas that the calculators store: the plain integral over data indexes,
// without any mass scale. A failing status is recorded as a test failure, but the area is still
// returned.
double IndexArea(const std::vector<double>& y, uint32_t left, uint32_t right)
{
    double area = 0.0;
    uint32_t status = 0;
    CArea().IndexArea(&area, y, left, right, 0, &status);
    EXPECT_EQ(status, kSuccess);
    return area;
}

TEST(WidthCalculator, NothingIsDoneWithoutAFlagAPeakOrAPeakList)
{
    const auto y = TwoPeakSpectrum();
    const auto axis = IdentityAxis();
    CPeakFinderResult list = TwoPeaks(y, axis);
    const CPeakFinderResult before = list;
    CAreaWidth calculator;
    uint32_t status = 0;
    // Both flags are false and the transformator is null, yet the result is kSuccess: with nothing
    // requested, the absent axis is not reported. The next test passes the same null pointer with
    // both flags set and gets kNoTransformator.
    calculator.Compute(AreaWidthTransformatorPtr(), y, &list, &status, kStarts, kWidths, false, false, 0, 0);
    EXPECT_EQ(status, kSuccess);
    EXPECT_TRUE(Unchanged(list, before));

    CPeakFinderResult empty;
    calculator.Compute(axis, y, &empty, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(status, kSuccess);
    EXPECT_EQ(empty.GetNumPeaks(), 0u);
    calculator.Compute(axis, y, nullptr, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(status, kSuccess);
}

// An absent axis is reported through the status and not by an exception, and no border, area or
// width may have been written by then.
TEST(WidthCalculator, WithoutATransformatorThePeaksStayAsTheyWere)
{
    const auto y = TwoPeakSpectrum();
    CPeakFinderResult list = TwoPeaks(y, IdentityAxis());
    const CPeakFinderResult before = list;
    uint32_t status = 0;
    CAreaWidth(1).Compute(AreaWidthTransformatorPtr(), y, &list, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(status, kNoTransformator);
    EXPECT_TRUE(Unchanged(list, before));

    // A facade without calibration gives no transformator either.
    CAreaWidth(1).Compute(CCalibrator(5), y, &list, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(status, kNoTransformator);
    EXPECT_TRUE(Unchanged(list, before));
}

TEST(WidthCalculator, AListSortedByIntensityGetsItsOrderBackAndAnUnsortedOneStaysInMassOrder)
{
    const auto y = TwoPeakSpectrum();
    const auto axis = IdentityAxis();
    CPeakFinderResult byIntensity = TwoPeaks(y, axis);
    // The 600 peak at index 70 comes before the 1000 peak at index 30, so the list enters Compute
    // in the opposite of mass order. The checks on position 0 below have no meaning if this sort
    // fails, hence the ASSERT.
    ASSERT_TRUE(byIntensity.SortByKey(5)); // ascending intensity: the peak at 70 first
    uint32_t status = 0;
    CAreaWidth().Compute(axis, y, &byIntensity, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(status, kSuccess);
    EXPECT_TRUE(byIntensity.IsSorted());
    EXPECT_EQ(byIntensity.GetSortKey(), 5u);
    EXPECT_EQ(byIntensity.GetPeaks()[0].m_nIndex, 70u);
    for (const auto& peak : byIntensity.GetPeaks())
    {
        EXPECT_TRUE(peak.m_bHasLeftIndex && peak.m_bHasRightIndex && peak.m_bHasArea && peak.m_bHasFwhm);
    }

    CPeakFinderResult unsorted;
    // Appended against the mass order, so that finding index 30 in front afterwards shows that
    // Compute reordered the list. Key 1 is what the list then reports as its sort key.
    unsorted.AppendPeak(LocatedAt(y, 70, axis));
    unsorted.AppendPeak(LocatedAt(y, 30, axis));
    CAreaWidth().Compute(axis, y, &unsorted, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(unsorted.GetPeaks()[0].m_nIndex, 30u);
    EXPECT_EQ(unsorted.GetSortKey(), 1u);
    // Evaluated in mass order, both peaks get the same borders as in the
    // other list.
    EXPECT_EQ(unsorted.GetPeaks()[1].m_dLeftIndex, byIntensity.GetPeaks()[0].m_dLeftIndex);
}

TEST(WidthCalculator, OverlappingNeighboursShareTheMiddleAndTheirAreasFollow)
{
    auto y = Gaussian(40, 10.0, 3.0, 500.0);
    AddGaussian(y, 20.0, 3.0, 400.0);
    AddGaussian(y, 28.0, 2.0, 300.0);
    const auto axis = IdentityAxis();
    CPeakFinderResult list;
    for (const uint32_t top : {10u, 20u, 28u})
    {
        list.AppendPeak(LocatedAt(y, top, axis));
    }
    // The first pair overlaps from 13 to 17 and splits at 15; the second
    // pair then overlaps from 22 to 24 and splits at 23.
    CFixedBorders calculator({{4, 17}, {13, 24}, {22, 35}});
    uint32_t status = 0;
    // The arguments stand in another order than in CAreaWidth::Compute: here the two numbers come
    // before the two flags. The area is requested and the width is not, which is why m_bHasFwhm
    // must stay false below.
    calculator.Compute(axis, y, &list, &status, kStarts, kWidths, 0, 0, true, false);
    EXPECT_EQ(status, kSuccess);
    const auto& peaks = list.GetPeaks();
    const std::pair<uint32_t, uint32_t> expected[] = {{4, 15}, {15, 23}, {23, 35}};
    for (size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(peaks[k].m_dLeftIndex, expected[k].first);
        EXPECT_EQ(peaks[k].m_dRightIndex, expected[k].second);
        // Shows that the integration runs after the split: the first area has to cover 4 to 15 and
        // not the 4 to 17 of the table. The middle peak loses a piece on both sides, from 13 to 24
        // down to 15 to 23.
        EXPECT_NEAR(peaks[k].m_dArea, IndexArea(y, expected[k].first, expected[k].second), 1e-9);
        EXPECT_FALSE(peaks[k].m_bHasFwhm);
    }
}

// A stretch from 5 to 5 has no extent to integrate over, so this case has its own rule. The result
// is a single product, which allows an exact comparison.
TEST(WidthCalculator, CoincidingBordersGiveHalfTheIntensityThereAsArea)
{
    const auto y = Gaussian(20, 8.0, 2.0, 100.0);
    const auto axis = IdentityAxis();
    CPeakFinderResult list;
    list.AppendPeak(LocatedAt(y, 8, axis));
    CFixedBorders calculator({{5, 5}});
    uint32_t status = 0;
    calculator.Compute(axis, y, &list, &status, kStarts, kWidths, 0, 0, true, false);
    EXPECT_EQ(list.GetPeaks()[0].m_dArea, y[5] * 0.5);
}

TEST(WidthCalculator, TheIdentityAxisMeasuresInPointsAndACalibratedAxisInMass)
{
    const double sigma = 5.0;
    const auto y = Gaussian(200, 100.0, sigma, 1000.0);
    const auto identity = IdentityAxis();
    const auto calibrated = LinearAxis(500.0, 0.01);
    for (const uint32_t version : {0u, 1u, 2u})
    {
        SCOPED_TRACE(version);
        CPeakFinderResult points;
        points.AppendPeak(LocatedAt(y, 100, identity));
        CPeakFinderResult masses;
        masses.AppendPeak(LocatedAt(y, 100, calibrated));
        uint32_t status = 0;
        // The window of 5 equals the standard deviation in points. Both runs use the same spectrum
        // and window, so the axis is the one thing that differs between them.
        CAreaWidth(version).Compute(identity, y, &points, &status, kStarts, {5}, true, true, 0, 0);
        ASSERT_EQ(status, kSuccess);
        CAreaWidth(version).Compute(calibrated, y, &masses, &status, kStarts, {5}, true, true, 0, 0);
        ASSERT_EQ(status, kSuccess);
        const auto& p = points.GetPeaks()[0];
        const auto& m = masses.GetPeaks()[0];
        // The full width at half maximum of a Gaussian is 2 * sqrt(2 ln 2) = 2.35482 standard
        // deviations, here 11.77 points. With 0.01 mass units per point the calibrated run must
        // give 0.1177. The 1 % allowance covers the interpolation between samples.
        EXPECT_NEAR(p.m_dFwhm, 2.35482 * sigma, 0.01 * 2.35482 * sigma);
        EXPECT_NEAR(m.m_dFwhm, 0.01 * p.m_dFwhm, 1e-9);
        // Borders stay data indexes; the area is the integral between them,
        // scaled by the mass span of a point on a calibrated axis only.
        EXPECT_EQ(m.m_dLeftIndex, p.m_dLeftIndex);
        EXPECT_EQ(m.m_dRightIndex, p.m_dRightIndex);
        // The casts to whole indexes fit because the borders are data points stored as doubles; a
        // fractional border would be cut off here and the areas would no longer agree.
        EXPECT_NEAR(
            p.m_dArea,
            IndexArea(y, static_cast<uint32_t>(p.m_dLeftIndex), static_cast<uint32_t>(p.m_dRightIndex)),
            1e-9);
        EXPECT_NEAR(m.m_dArea, 0.01 * p.m_dArea, 1e-9);
        // The full Gaussian has an area of 1000 * 5 * 2.5066 = 12533. The borders cut off the
        // tails, so 5 % is allowed.
        EXPECT_NEAR(p.m_dArea, 1000.0 * sigma * std::sqrt(2.0 * M_PI),
                    0.05 * 1000.0 * sigma * std::sqrt(2.0 * M_PI));
    }
}

TEST(WidthCalculator, APeakWithoutMassOrIntensityGetsBordersAndAreaButNoWidth)
{
    const auto y = TwoPeakSpectrum();
    const auto axis = IdentityAxis();
    CPeakFinderResult list;
    // Built by hand and not with LocatedAt, so that no mass is set.
    tagPeakFinderResult withoutMass;
    withoutMass.SetPeakPosition(30);
    withoutMass.SetDoubleIndex(30.0);
    withoutMass.SetAbsoluteIntensity(y[30]);
    tagPeakFinderResult withoutIntensity = LocatedAt(y, 70, axis);
    // Clears just the flag; the intensity value stays in the record. A calculator that read the
    // value without asking the flag would still produce a width, and the test would fail.
    withoutIntensity.m_bHasAbsIntensity = false;
    list.AppendPeak(withoutMass);
    list.AppendPeak(withoutIntensity);
    uint32_t status = 0;
    CAreaWidth(1).Compute(axis, y, &list, &status, kStarts, kWidths, true, true, 0, 0);
    // A width that cannot be determined is no error: the status stays kSuccess and the absence
    // shows in m_bHasFwhm alone.
    EXPECT_EQ(status, kSuccess);
    for (const auto& peak : list.GetPeaks())
    {
        EXPECT_TRUE(peak.m_bHasLeftIndex && peak.m_bHasRightIndex && peak.m_bHasArea);
        EXPECT_FALSE(peak.m_bHasFwhm);
    }
}

TEST(WidthCalculator, AreaVersionsThreeAndFourIntegrateTheStretchBetweenTheBorders)
{
    const double sigma = 4.0;
    const auto y = Gaussian(120, 60.0, sigma, 800.0);
    const auto axis = LinearAxis(200.0, 0.05);
    double reference = 0.0;
    // Version 0 has to come first, because its area becomes the reference for versions 3 and 4.
    for (const uint32_t areaVersion : {0u, 3u, 4u})
    {
        SCOPED_TRACE(areaVersion);
        CPeakFinderResult list;
        auto peak = LocatedAt(y, 60, axis);
        // No integral of this positive spectrum can be negative, so a stored area that was not
        // overwritten would fail the comparisons below.
        peak.SetArea(-1.0); // a window sum a finder might have stored
        list.AppendPeak(peak);
        uint32_t status = 0;
        CAreaWidth(1).Compute(axis, y, &list, &status, kStarts, {4}, true, false, 0, areaVersion);
        ASSERT_EQ(status, kSuccess);
        const double area = list.GetPeaks()[0].m_dArea;
        if (areaVersion == 0)
        {
            reference = area;
        }
        EXPECT_NEAR(area, reference, 0.01 * reference);
        // Ties the reference itself to the theory, 0.05 * 800 * 4 * 2.5066 = 401; otherwise three
        // equally wrong areas would pass.
        EXPECT_NEAR(area, 0.05 * 800.0 * sigma * std::sqrt(2.0 * M_PI), 0.05 * reference);
    }
}

TEST(WidthCalculator, BadInputLeavesThePeaksItCannotReadUnchanged)
{
    const auto axis = IdentityAxis();
    uint32_t status = 0;

    // No intensities: nothing is read, nothing is changed.
    CPeakFinderResult list;
    list.AppendPeak(Located(3, 3.0, 3.0, 10.0));
    const CPeakFinderResult before = list;
    // With an empty spectrum even index 3 lies outside the data. That counts as nothing to do and
    // not as a failure.
    CAreaWidth().Compute(axis, {}, &list, &status, kStarts, kWidths, true, true, 0, 0);
    EXPECT_EQ(status, kSuccess);
    EXPECT_TRUE(Unchanged(list, before));

    // Tops outside the data are left alone; the others, including tops at
    // the first and the last point, are evaluated inside the data.
    const auto y = Gaussian(50, 25.0, 3.0, 100.0, 1.0);
    for (const uint32_t version : {0u, 1u, 2u})
    {
        SCOPED_TRACE(version);
        CPeakFinderResult mixed;
        mixed.AppendPeak(Located(0, 0.0, 0.0, y[0]));
        mixed.AppendPeak(Located(25, 25.0, 25.0, y[25]));
        mixed.AppendPeak(Located(49, 49.0, 49.0, y[49]));
        // The data has indexes 0 to 49, so 50 is the first one past the end. The masses rise along
        // the list, which keeps the readable peaks at positions 0 to 2 and the others at 3 and 4
        // when the list is put in mass order.
        mixed.AppendPeak(Located(50, 50.0, 50.0, 5.0));
        // Larger than the int32_t maximum of 2147483647. Converted to int32_t, the index type of
        // the border search, it would become -294967296 and pass a check against the upper end
        // alone.
        mixed.AppendPeak(Located(4000000000u, 60.0, 60.0, 5.0));
        CAreaWidth(version).Compute(axis, y, &mixed, &status, kStarts, kWidths, true, true, 1, 0);
        EXPECT_EQ(status, kSuccess);
        const auto& peaks = mixed.GetPeaks();
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_TRUE(peaks[k].m_bHasLeftIndex);
            EXPECT_GE(peaks[k].m_dLeftIndex, 0.0);
            EXPECT_LE(peaks[k].m_dRightIndex, 49.0);
        }
        for (size_t k = 3; k < 5; ++k)
        {
            EXPECT_FALSE(peaks[k].m_bHasLeftIndex || peaks[k].m_bHasRightIndex || peaks[k].m_bHasArea ||
                         peaks[k].m_bHasFwhm);
        }
    }
}

// Unlike an absent transformator, which is reported by kNoTransformator, one that exists but lacks
// its functional constants ends in an exception. Callers have to be ready for both.
TEST(WidthCalculator, ATransformatorWithoutFunctionalConstantsRaisesTheStandardException)
{
    const auto y = TwoPeakSpectrum();
    const TransformatorDoublePtr bare = Koru::ZOP::NewZOPObject<CLinearTransformatorDouble>(0.0, 1.0);
    CPeakFinderResult list = TwoPeaks(y, bare);
    uint32_t status = 0;
    EXPECT_THROW(CAreaWidth().Compute(bare, y, &list, &status, kStarts, kWidths, true, true, 0, 0),
                 std::runtime_error);
}

TEST(WidthCalculator, AFragmentCalibrationAxisIsMeasuredInMass)
{
    // A Kite2 axis (t - TKite = 100 + 1000 sqrt(m) + 0.01 m on a TOF axis of
    // one time unit per index): its functional constants have no linear or
    // quadratic form, and it is not the identity.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFunctionObjects();
    KORU::QOR::CTOFCalibrationConstants tof;
    tof.m_timebase = 1.0;
    tof.c1 = 1e6;
    tof.option = 1;
    CCalibPolynomial local;
    local.coefficients = {100.0, 1000.0, 0.01};
    local.parentMass = 1000.0;
    local.aux1 = 1.0;
    local.aux2 = 60.0;
    CCalibPolynomial parent;
    parent.coefficients = {0.0, 1.0};
    parent.parentMass = 2465.0;
    parent.aux2 = 9000.0;
    CKite2CalibrationConstants cc;
    cc.SetPolynomials({local}, parent, {}, 1, 1);
    cc.SetTOFConstants(tof, 1000.0, 50.0, 100, 80000, false);
    const auto axis = Koru::WUN::Transformation::ToTransformator(CCalibrator(cc));
    ASSERT_TRUE(axis);
    const double sigma = 3.0;
    const auto y = Gaussian(200, 100.0, sigma, 1000.0);
    const auto identity = IdentityAxis();
    CPeakFinderResult points;
    points.AppendPeak(LocatedAt(y, 100, identity));
    // Start of the copied spectrum and not the peak itself, which lies 100 points further at
    // 22515. That index belongs to a mass near 500: 100 + 1000 * sqrt(500) + 0.01 * 500 = 22465.7,
    // and the 50.0 given to SetTOFConstants brings it to 22515.7.
    const uint32_t top = 22515 - 100;
    std::vector<double> shifted(23000, 0.0);
    // Fills indexes 22415 to 22614, which fits in the 23000 points. The peak keeps its shape in
    // points, so the width measured on the identity axis can serve as reference.
    std::copy(y.begin(), y.end(), shifted.begin() + top);
    CPeakFinderResult masses;
    masses.AppendPeak(Located(top + 100, top + 100, axis->DIndexToMass(top + 100), 1000.0));
    uint32_t status = 0;
    CAreaWidth().Compute(identity, y, &points, &status, kStarts, {5}, true, true, 0, 0);
    ASSERT_EQ(status, kSuccess);
    ASSERT_NO_THROW(CAreaWidth().Compute(axis, shifted, &masses, &status, kStarts, {5}, true, true, 0, 0));
    ASSERT_EQ(status, kSuccess);
    // Near mass 500 a point spans about 1 / 22.4 mass units.
    const double span = axis->DIndexToMass(top + 101) - axis->DIndexToMass(top + 100);
    // The expected width is about 7.06 points * 0.0447 = 0.316 mass units. The mass step changes
    // slowly along this axis, so the step at the top can stand for the whole width.
    EXPECT_NEAR(masses.GetPeaks()[0].m_dFwhm, span * points.GetPeaks()[0].m_dFwhm,
                0.01 * span * points.GetPeaks()[0].m_dFwhm);
}

TEST(WidthCalculator, CopiesKeepTheVersionAndMakeTheirOwnImplementation)
{
    CAreaWidth level5(2);
    CAreaWidth copy(level5);
    EXPECT_EQ(copy.GetVersion(), 2u);
    CAreaWidth assigned;
    // The target was made with the default constructor, so the assignment has to replace a version
    // it already holds.
    assigned = level5;
    EXPECT_EQ(assigned.GetVersion(), 2u);
    EXPECT_NE(dynamic_cast<CAreaWidthV2_StartEnd_Level5_Imp*>(assigned.Create()), nullptr);
    // The version number is not the number in the class name: 1 selects CAreaWidthV2Imp, 2 the
    // level 5 class, and an unknown number such as 7 falls back to CAreaWidthV1Imp. The temporary
    // calculator lives until the end of the statement, and the pointer is compared within it.
    EXPECT_NE(dynamic_cast<CAreaWidthV1Imp*>(CAreaWidth(7).Create()), nullptr);
    EXPECT_NE(dynamic_cast<CAreaWidthV2Imp*>(CAreaWidth(1).Create()), nullptr);
}

} // namespace
} // namespace KORU::TEST::FINDERS
