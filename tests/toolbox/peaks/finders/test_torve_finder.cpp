// The folder-format finder around its walk: the parameter check, the
// baseline removal, the peak limit, areas and widths, the relative
// threshold, the search near one mass and the refusals.

#include "tests/toolbox/peaks/finders/TorveFinderTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;

// Eight Gaussians of distinct heights (sigma 3), 100 points apart.
const std::vector<SGauss> kEight = {{100, 3, 40},  {200, 3, 300}, {300, 3, 9},  {400, 3, 120},
                                    {500, 3, 500}, {600, 3, 5},   {700, 3, 80}, {800, 3, 200}};

// SetUp runs before each test and not once per suite, so both registrations have to bear being
// repeated within one process.
class TorveFinder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The identity transformator of a search without calibration and
        // the baseline filters come from these.
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterPeakFinders();
    }
};

// The first search leaves a list whose size serves as the reference, and the refused search must
// leave that count unchanged. Of the result classes tried, the plain list and the sum result are
// filled, while the WISP result is refused and stays empty.
TEST_F(TorveFinder, RefusalsNameTheirCauseAndChangeNothing)
{
    CTorveFinderImp finder = FinderWith(CTorvePeakFinderParameter());
    const auto y = Gaussians(1000, kEight);
    ASSERT_EQ(Search(finder, y), 1u);
    const uint32_t found = finder.GetPeakList().GetNumPeaks();
    ASSERT_GT(found, 0u);

    uint32_t status = 0;
    finder.SetParameter(CStandardFinderParameter(), &status);
    EXPECT_EQ(status, kTorveWrongParameter);
    finder.Find(nullptr, nullptr, &status);
    EXPECT_EQ(status, kTorveNoIntensities);
    EXPECT_EQ(finder.GetPeakList().GetNumPeaks(), found) << "the previous result stays";
    finder.SetData(nullptr, nullptr, &status);
    EXPECT_EQ(status, kTorveNoIntensities);

    CWispResult wisp;
    finder.GetResult(wisp, &status);
    EXPECT_EQ(status, kTorveWrongResult);
    EXPECT_EQ(wisp.GetNumPeaks(), 0u);
    CPeakFinderResult list;
    finder.GetResult(list, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(list.GetNumPeaks(), found);
    CSumPeakFinderResult sum;
    finder.GetResult(sum, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sum.GetNumPeaks(), found);
}

TEST_F(TorveFinder, WithoutCalibrationAreasAreInPointsAndNoMassIsSet)
{
    CTorveFinderImp finder = FinderWith(CTorvePeakFinderParameter());
    EXPECT_EQ(Search(finder, Gaussians(1000, kEight)), 1u);
    const auto& peaks = finder.GetPeakList().GetPeaks();
    // The list must follow kEight from low to high position, since peak k is compared with
    // Gaussian k. The size is asserted first so that no index runs past the table.
    ASSERT_EQ(peaks.size(), kEight.size());
    for (size_t k = 0; k < peaks.size(); ++k)
    {
        EXPECT_FALSE(peaks[k].m_bHasMass);
        EXPECT_NEAR(peaks[k].m_dIndex, kEight[k].centre, 1e-6);
        // The Gaussian's area in points, between borders of the identity
        // axis.
        ASSERT_TRUE(peaks[k].m_bHasArea);
        // For the first peak the area is 40 * 3 * sqrt(2 pi) = 300.8. The factor 7.52 is 3 *
        // sqrt(2 pi) rounded, so the tolerance is 2 % of the area, here about 6.
        EXPECT_NEAR(peaks[k].m_dArea, kEight[k].height * 3.0 * std::sqrt(2.0 * M_PI),
                    0.02 * kEight[k].height * 7.52)
            << k;
        EXPECT_LT(peaks[k].m_dLeftIndex, kEight[k].centre - 3.0);
        EXPECT_GT(peaks[k].m_dRightIndex, kEight[k].centre + 3.0);
        EXPECT_TRUE(peaks[k].m_bHasLeftY);
        // The width calculator measures only peaks with a mass: the width
        // stays the walk's, from valley to valley.
        EXPECT_GT(peaks[k].m_dFwhm, 90.0);
    }
}

// With offset 50 and step 0.5 the peak at point 100 has mass 50 + 0.5 * 100 = 100. Areas and
// widths scale with the step alone: the width is 0.5 * 2.3548 * 3 = 3.53 and the first area 0.5 *
// 300.8 = 150.4.
TEST_F(TorveFinder, WithCalibrationMassesAndWidthsAreInMassUnits)
{
    CTorvePeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(50.0, 0.5));
    CTorveFinderImp finder = FinderWith(p);
    EXPECT_EQ(Search(finder, Gaussians(1000, kEight)), 1u);
    const auto& peaks = finder.GetPeakList().GetPeaks();
    ASSERT_EQ(peaks.size(), kEight.size());
    for (size_t k = 0; k < peaks.size(); ++k)
    {
        EXPECT_NEAR(peaks[k].m_dMass, 50.0 + 0.5 * kEight[k].centre, 1e-6);
        EXPECT_NEAR(peaks[k].m_dFwhm, 0.5 * 2.3548200450309493 * 3.0, 0.05) << k;
        EXPECT_NEAR(peaks[k].m_dArea, 0.5 * kEight[k].height * 3.0 * std::sqrt(2.0 * M_PI),
                    0.01 * kEight[k].height * 7.52)
            << k;
    }
}

TEST_F(TorveFinder, SwitchesOfTheEvaluation)
{
    struct Case
    {
        const char* what;
        uint32_t option1;
        bool flag3;
        bool area;
        bool widthRecomputed;
    };
    // Each row after the first changes one switch, so a difference can be traced to it. The axis
    // has a step of 1, hence a recomputed width is about 7.06 and falls below the limit of 10 used
    // in the loop.
    const Case cases[] = {
        {"default", 0, false, true, true},
        {"area version 2: no areas", 2, false, false, true},
        {"flag 3: no recomputed widths", 0, true, true, false},
    };
    const auto y = Gaussians(1000, kEight);
    for (const Case& c : cases)
    {
        CTorvePeakFinderParameter p;
        p.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
        p.SetOption1(c.option1);
        p.SetFlag3(c.flag3);
        CTorveFinderImp finder = FinderWith(p);
        EXPECT_EQ(Search(finder, y), 1u) << c.what;
        for (const auto& peak : finder.GetPeakList().GetPeaks())
        {
            EXPECT_EQ(peak.m_bHasArea, c.area) << c.what;
            // The walk's width runs from valley to valley, far wider than
            // the Gaussian's.
            EXPECT_EQ(peak.m_dFwhm < 10.0, c.widthRecomputed) << c.what << " " << peak.m_dFwhm;
        }
    }
}

// With this key the limit goes by height: the five highest stay, in descending order, and 40, 9
// and 5 are dropped. The heights are rounded because a fitted top need not come out as a whole
// number.
TEST_F(TorveFinder, ThePeakLimitKeepsTheFirstByItsKey)
{
    CTorvePeakFinderParameter p;
    p.SetMaxNumberOfPeaks(5);
    p.SetOption9(uint32_t{4});
    CTorveFinderImp finder = FinderWith(p);
    EXPECT_EQ(Search(finder, Gaussians(1000, kEight)), 1u);
    std::vector<double> heights;
    for (const auto& peak : finder.GetPeakList().GetPeaks())
    {
        heights.push_back(std::round(peak.m_dAbsIntensity));
    }
    EXPECT_EQ(heights, (std::vector<double>{500, 300, 200, 120, 80}));
}

TEST_F(TorveFinder, TheRelativeThresholdRemovesPeaksBelowItsShareOfTheLargest)
{
    CTorvePeakFinderParameter p;
    p.SetRelativeThresholdBasePeak(10.0);
    CTorveFinderImp finder = FinderWith(p);
    EXPECT_EQ(Search(finder, Gaussians(1000, kEight)), 1u);
    for (const auto& peak : finder.GetPeakList().GetPeaks())
    {
        EXPECT_GE(peak.m_dAbsIntensity, 50.0);
    }
    EXPECT_EQ(finder.GetPeakList().GetNumPeaks(), 5u) << "40, 9 and 5 are below 50";
}

TEST_F(TorveFinder, ASearchRangeOfNoPointsFindsNothing)
{
    CTorvePeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
    // A low end above the high end leaves no points to search, which gives an empty result with
    // status 1 and not an error. The second range, 250 to 650, holds the peaks at 300, 400, 500
    // and 600, including those only 9 and 5 high.
    p.SetMassRangeLow(600.0);
    p.SetMassRangeHigh(300.0);
    CTorveFinderImp finder = FinderWith(p);
    EXPECT_EQ(Search(finder, Gaussians(1000, kEight)), 1u);
    EXPECT_EQ(finder.GetPeakList().GetNumPeaks(), 0u);

    p.SetMassRangeLow(250.0);
    p.SetMassRangeHigh(650.0);
    CTorveFinderImp ranged = FinderWith(p);
    Search(ranged, Gaussians(1000, kEight));
    EXPECT_EQ(ranged.GetPeakList().GetNumPeaks(), 4u);
}

TEST_F(TorveFinder, WithABaselineTheIntensitiesAreCorrectedAndEachPeakKeepsItsBaseline)
{
    CTorvePeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
    // The unique_ptr is a temporary and frees its object at the end of this statement, so the raw
    // pointer must not be used later on.
    p.SetBaseLineParameter(std::make_unique<CConvexHullBaseLineParameter>().get());
    CTorveFinderImp finder = FinderWith(p);
    auto y = Gaussians(1000, kEight, 100.0);
    uint32_t status = 0;
    finder.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    // Point 50 is more than 16 sigma from the nearest Gaussian, so it held nothing but the
    // baseline of 100. Find subtracts that in the caller's own vector, which is why y is not const
    // here.
    EXPECT_NEAR(y[50], 0.0, 1.0) << "the caller's intensities lose their baseline";
    const auto& peaks = finder.GetPeakList().GetPeaks();
    ASSERT_FALSE(peaks.empty());
    for (const auto& peak : peaks)
    {
        ASSERT_TRUE(peak.m_bHasAuxIntensity);
        EXPECT_NEAR(peak.m_dAuxIntensity, 100.0, 1.0);
    }
}

TEST_F(TorveFinder, FindPeakAtMassSearchesTheStoredIntensitiesOnce)
{
    CTorveFinderImp bare = FinderWith(CTorvePeakFinderParameter());
    CPeakFinderResult one;
    uint32_t status = 0;
    EXPECT_FALSE(bare.FindPeakAtMass(100.0, one, &status));
    EXPECT_EQ(status, kTorveNoCalibration);

    CTorvePeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
    p.SetMaxNumberOfPeaks(1);
    p.SetOption9(uint32_t{4});
    CTorveFinderImp finder = FinderWith(p);
    const auto y = Gaussians(1000, kEight);
    finder.SetData(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);

    // The peak limit does not apply to this search.
    // The window reaches 0.15 + 1 % of the mass to either side.
    EXPECT_TRUE(finder.FindPeakAtMass(101.0, one, &status));
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(one.GetNumPeaks(), 1u);
    EXPECT_NEAR(one.GetMass(0), 100.0, 1e-6);
    CSumPeakFinderResult sum;
    // At mass 697 the window reaches 0.15 + 6.97 = 7.12, so the peak 3 away is found. At 101 it
    // reached only 1.16, just enough for the peak at 100.
    EXPECT_TRUE(finder.FindPeakAtMass(697.0, sum, &status));
    EXPECT_NEAR(sum.GetMass(0), 700.0, 1e-6);
    // The finder's own list keeps all eight peaks although the parameter allows one: the limit is
    // lifted for the search and put back afterwards.
    EXPECT_EQ(finder.GetPeakList().GetNumPeaks(), kEight.size()) << "one search serves both calls";
    uint32_t limit = 0;
    EXPECT_TRUE(finder.GetParameter().GetMaxNumberOfPeaks(limit)) << "the limit is given back";

    // The half width here is 0.15 + 1.5 = 1.65, while the nearest peaks, at 100 and 200, are 50
    // away.
    EXPECT_FALSE(finder.FindPeakAtMass(150.0, one, &status)) << "nothing within 1.65";
    EXPECT_EQ(status, 1u);
    CWispResult wisp;
    EXPECT_FALSE(finder.FindPeakAtMass(100.0, wisp, &status));
    EXPECT_EQ(status, kTorveWrongResult);

    // New intensities are searched again.
    const auto moved = Gaussians(1000, {{150.0, 3.0, 100.0}});
    finder.SetData(nullptr, &moved, &status);
    EXPECT_TRUE(finder.FindPeakAtMass(150.0, one, &status));
    EXPECT_FALSE(finder.FindPeakAtMass(100.0, one, &status));

    // A refused SetData keeps the stored intensities: a new search after a
    // new parameter finds the same peak.
    finder.SetData(nullptr, nullptr, &status);
    EXPECT_EQ(status, kTorveNoIntensities);
    // Setting the parameter drops the earlier search, so the next call has to go back to the
    // stored intensities. Finding the peak at 150 again shows that the refused SetData left them
    // in place.
    finder.SetParameter(p, &status);
    EXPECT_TRUE(finder.FindPeakAtMass(150.0, one, &status));
}

TEST_F(TorveFinder, FindPeakAtMassRemovesTheBaselineOfTheStoredIntensitiesOnlyOnce)
{
    CTorvePeakFinderParameter p;
    p.SetCalibrationTransformator(LinearAxis(0.0, 1.0));
    p.SetBaseLineParameter(std::make_unique<CConvexHullBaseLineParameter>().get());
    CTorveFinderImp finder = FinderWith(p);
    const auto y = Gaussians(1000, kEight, 100.0);
    uint32_t status = 0;
    finder.SetData(nullptr, &y, &status);
    for (int pass = 0; pass < 2; ++pass)
    {
        // A new parameter makes the next call search the stored
        // intensities again.
        finder.SetParameter(p, &status);
        CPeakFinderResult one;
        ASSERT_TRUE(finder.FindPeakAtMass(500.0, one, &status)) << pass;
        ASSERT_EQ(one.GetNumPeaks(), 1u);
        // On the second pass the stored intensities have already lost their baseline. A baseline
        // worked out afresh from them would come out near 0, so a value of 100 on both passes
        // means that the one removed first is kept for later searches.
        EXPECT_NEAR(one.GetPeaks()[0].m_dAuxIntensity, 100.0, 1.0) << pass;
        EXPECT_NEAR(one.GetAbsIntensity(0), 500.0, 2.0) << pass;
    }
}

// The handle is created from a bare type number, so this fails if 6 no longer leads to a finder
// that takes this parameter. GetResult runs on a second copy because the first is const, and all
// eight peaks must survive both copies.
TEST_F(TorveFinder, TheHandleMakesTypeSixAndCopiesItsPeaks)
{
    CFinder handle(6);
    CTorvePeakFinderParameter p;
    uint32_t status = 0;
    handle.SetParameter(p, &status);
    EXPECT_EQ(status, 1u);
    auto y = Gaussians(1000, kEight);
    handle.Find(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    const CFinder copy(handle);
    CSumPeakFinderResult sum;
    CFinder(copy).GetResult(sum, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(sum.GetNumPeaks(), kEight.size());
}

} // namespace
} // namespace KORU::TEST::FINDERS
