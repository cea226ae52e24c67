// The clean-up operations of the peak-result base on a peak list.

#include "tests/wun/WunTestSupport.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace KORU::TEST::PEAKS
{
namespace
{

using namespace KORU::QOR;

// An aggregate, so that a test can write a peak as {mass, intensity} and leave the width at its
// default.
struct PeakSpec
{
    double mass;
    double intensity;
    double width = 0.01;
};

CPeakFinderResult List(const std::vector<PeakSpec>& peaks)
{
    CPeakFinderResult list;
    for (const PeakSpec& p : peaks)
    {
        // A fresh record for each peak: only mass, intensity and width are set, and every other
        // value stays without its flag.
        tagPeakFinderResult r;
        r.SetMass(p.mass);
        r.SetAbsIntensity(p.intensity);
        r.SetFwhm(p.width);
        list.AppendPeak(r);
    }
    return list;
}

std::vector<double> Masses(const CPeakFinderResult& list)
{
    std::vector<double> masses;
    list.GetMasses(masses);
    return masses;
}

PeakTransformatorPtr Transformator(const CCalibrator& calibrator)
{
    // The registration comes before the conversion and is repeated on each call, so no test
    // depends on another one having run first.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    return Koru::WUN::Transformation::ToTransformator(calibrator);
}

PeakTransformatorPtr ICR()
{
    return Transformator(CCalibrator(KORU::TEST::WUN::ICRConstants()));
}

TEST(RemoveSatellitePeaks, RemovesWeakPeaksInsideTheAsymmetricWindow)
{
    CPeakFinderResult list = List({{499.5, 50}, {500, 1000}, {500.5, 150}, {501.5, 50}, {502.5, 50}});
    // The window reaches 1.0 below and 2.0 above a peak, and the limit is 10 percent of its
    // intensity, 100 for the peak at 500. 499.5 and 501.5, with 50 each, go; 500.5 stays with 150.
    // 502.5 is 2.5 away from 500, and its 50 is above the limit of 15 that 500.5 sets.
    EXPECT_EQ(list.RemoveSatellitePeaks(1.0, 2.0, 10.0), 1u);
    EXPECT_EQ(Masses(list), (std::vector<double>{500.0, 500.5, 502.5}));
}

TEST(RemoveSatellitePeaks, SortsByAscendingMassAndLeavesASinglePeak)
{
    CPeakFinderResult list = List({{502, 10}, {500, 30}, {501, 20}});
    ASSERT_TRUE(list.SortByKey(4));
    // The windows of 0.1 are narrower than the spacing of 1, so nothing is removed. What remains
    // visible is that the call replaces sort key 4 by key 1, ascending mass.
    EXPECT_EQ(list.RemoveSatellitePeaks(0.1, 0.1, 10.0), 1u);
    EXPECT_EQ(list.GetSortKey(), 1u);
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(Masses(list), (std::vector<double>{500.0, 501.0, 502.0}));

    CPeakFinderResult single = List({{500, 10}});
    // Wide windows and a limit of 90 percent: a peak must not be measured against itself.
    EXPECT_EQ(single.RemoveSatellitePeaks(10.0, 10.0, 90.0), 1u);
    EXPECT_EQ(single.GetNumPeaks(), 1u);
}

TEST(RemoveSatellitePeaks, EmptyResultsOfEveryKindAreDone)
{
    // The column-wise result without columns refuses a sort by mass; its
    // clean-up must not report that as a failure.
    CPeakFinderResult list;
    CSumPeakFinderResult sum;
    CWispResult wisp;
    for (CBasePeakFinderResult* result : std::initializer_list<CBasePeakFinderResult*>{&list, &sum, &wisp})
    {
        EXPECT_EQ(result->RemoveSatellitePeaks(1.1, 1.1, 10.0), 1u) << result->GetType();
        EXPECT_EQ(result->GetNumPeaks(), 0u);
    }
}

TEST(RemoveSatellitePeaks, IntensityColumnShorterThanTheMassesIsRefused)
{
    CPeakFinderResult list = List({{500, 1000}, {500.1, 1}});
    list.GetPeaks()[0].m_bHasAbsIntensity = false; // the column comes back empty
    // The column follows the first record's flag, so there are two masses but no intensities. The
    // call stops before it removes anything, although 500.1 would fall below the 10 percent limit.
    EXPECT_EQ(list.RemoveSatellitePeaks(1.0, 1.0, 10.0), kColumnLengthsDiffer);
    EXPECT_EQ(list.GetNumPeaks(), 2u);
}

TEST(RemoveMinorNeighbourPeaks, WithoutFactorIsASymmetricWindowTest)
{
    CPeakFinderResult list =
        List({{498.9, 5}, {499.5, 9}, {500, 100}, {500.5, 11}, {500.9, 5}, {501.2, 1}});
    // 500.5 has 11, just above the limit of 10. It therefore survives and tests its own neighbours
    // in turn.
    EXPECT_EQ(list.RemoveMinorNeighbourPeaks(1.0, 10.0, 0.0), 1u);
    // Below 10 within 1.0 of 500 (499.5, 500.9), then below 1.1 within 1.0
    // of 500.5 (501.2); 498.9 lies beyond both windows.
    EXPECT_EQ(Masses(list), (std::vector<double>{498.9, 500.0, 500.5}));
}

TEST(RemoveMinorNeighbourPeaks, ShoulderTestKeepsLocalMaxima)
{
    // With factor 2 a weak peak stays when no neighbour has more than half
    // its intensity (500.02 between 10 and 12), and goes when one has.
    CPeakFinderResult list = List({{500, 100}, {500.01, 10}, {500.02, 30}, {500.03, 12}, {500.04, 1}});
    // All four weak peaks are below 50 and inside the window, so the shoulder test decides. 500.01
    // has 100 beside it, more than half of 10, and 500.03 has 30 beside it, more than half of 12:
    // both go. For 500.02 half is 15, which neither neighbour exceeds.
    EXPECT_EQ(list.RemoveMinorNeighbourPeaks(0.1, 50.0, 2.0), 1u);
    EXPECT_EQ(Masses(list), (std::vector<double>{500.0, 500.02}));
}

TEST(RemoveSidePeaks, RefusesATransformatorThatIsNotFTICR)
{
    CPeakFinderResult list = List({{499.995, 20}, {500, 1000}, {500.005, 35}});
    const auto tof = Transformator(CCalibrator(KORU::TEST::WUN::TOFConstants()));
    ASSERT_TRUE(tof);
    EXPECT_EQ(list.RemoveSidePeaks(tof, 0.1), kNotFTICRCalibration);
    EXPECT_EQ(list.RemoveSidePeaksByMode(tof, 0.1, 1, 0), kNotFTICRCalibration);
    // An empty pointer gives the same status as a transformator of the wrong kind, and the list
    // stays whole in all three calls.
    EXPECT_EQ(list.RemoveSidePeaks({}, 0.1), kNotFTICRCalibration);
    EXPECT_EQ(list.GetNumPeaks(), 3u);
}

TEST(RemoveSidePeaks, FewerThanTenPeaksUseTheDefaultRatioOnBothSides)
{
    // Limit 0.99 * 1.05 * 0.03 * 1000 = 31.2 at 0.005 from the reference.
    CPeakFinderResult list = List({{499.995, 20}, {500, 1000}, {500.005, 35}});
    const auto icr = ICR();
    ASSERT_TRUE(icr);
    ASSERT_EQ(icr->GetCalibrationMode(), 3);
    EXPECT_EQ(list.RemoveSidePeaks(icr, 0.1), 1u);
    // 20 is below the limit of 31.2 and goes; 35 at the same distance on the other side is above
    // it and stays.
    EXPECT_EQ(Masses(list), (std::vector<double>{500.0, 500.005}));
}

TEST(RemoveSidePeaksByMode, RemovesTheThirdHarmonicOfAStrongPeak)
{
    const auto icr = ICR();
    ASSERT_TRUE(icr);
    const double m = 900.0;
    // Tripling the raw value of m and converting it back gives the mass at which its third
    // harmonic appears. The assertion below makes sure that this is the lighter side.
    const double h = icr->RawToMass(3.0 * icr->MassToRaw(m));
    ASSERT_LT(h, m);
    // A peak away from the harmonic, which must survive the removal.
    const double far = h + 100.0;
    CPeakFinderResult list = List({{h, 100}, {far, 500}, {m, 1000}});
    EXPECT_EQ(list.RemoveSidePeaksByMode(icr, 0.1, 0, 7), 1u);
    EXPECT_EQ(Masses(list), (std::vector<double>{far, m}));

    // The same position with 400 instead of 100: at 40 percent of the strong peak it is kept, at
    // 10 percent it was removed.
    CPeakFinderResult strongHarmonic = List({{h, 400}, {m, 1000}});
    EXPECT_EQ(strongHarmonic.RemoveSidePeaksByMode(icr, 0.1, 0, 7), 1u);
    EXPECT_EQ(strongHarmonic.GetNumPeaks(), 2u);

    CPeakFinderResult empty;
    EXPECT_EQ(empty.RemoveSidePeaksByMode(icr, 0.1, 1, 0), 1u);
}

TEST(RemoveSidePeaksByMode, CloseWeakPeaksGoAndUnsetIntensitiesEnd)
{
    const auto icr = ICR();
    ASSERT_TRUE(icr);
    // Mode 3: close window 0.25; 0.02 of the strong peak, within 0.25.
    CPeakFinderResult list = List({{500, 1000}, {500.004, 20}, {500.3, 20}});
    EXPECT_EQ(list.RemoveSidePeaksByMode(icr, 5.0, 0, 3), 1u);
    // Both weak peaks have 20, so only the distance tells them apart: 0.004 is inside the close
    // window and 0.3 is outside.
    EXPECT_EQ(Masses(list), (std::vector<double>{500.0, 500.3}));

    CPeakFinderResult unset = List({{500, 1000}, {500.004, 20}, {500.008, 5}});
    // The first record keeps its flag, so the intensity column is not empty as a whole. The call
    // still reports 1, and the peaks without a set intensity stay, even at 0.004 from the strong
    // one.
    unset.GetPeaks()[1].m_bHasAbsIntensity = false;
    unset.GetPeaks()[2].m_bHasAbsIntensity = false;
    EXPECT_EQ(unset.RemoveSidePeaksByMode(icr, 5.0, 1, 3), 1u);
    EXPECT_EQ(unset.GetNumPeaks(), 3u);
}

} // namespace
} // namespace KORU::TEST::PEAKS
