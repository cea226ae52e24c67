// The border search, the half-height points and the widths of the width
// calculators, on designed derivatives and intensities, and the widths of
// sampled Gaussians.

#include "AreaWidthTestSupport.h"

#include "toolbox/peaks/finders/area/AreaCodes.h"
#include "toolbox/peaks/finders/area/AreaWidthImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace KORU::TEST::FINDERS
{
namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::AREA_CODES;

TEST(BorderSearch, NeighboursAtOrBeyondTheInflectionsPutTheBordersHalfwayToThem)
{
    // D falls with the index everywhere, so both inflection walks run to the
    // ends of the data, beyond the neighbours' tops at 5 and 15; E = |i - 10|
    // keeps the second-derivative walks going until they reach the tops.
    const int32_t n = 21;
    std::vector<double> D(n);
    std::vector<double> E(n);
    for (int32_t i = 0; i < n; ++i)
    {
        D[static_cast<size_t>(i)] = -i;
        E[static_cast<size_t>(i)] = std::abs(i - 10);
    }
    const auto axis = IdentityAxis();
    CAreaWidthV1Imp shape;
    CAreaWidthV2Imp shapeV2;
    for (CAreaWidthEvaluation* rule :
         {static_cast<CAreaWidthEvaluation*>(&shape), static_cast<CAreaWidthEvaluation*>(&shapeV2)})
    {
        bool ready = true;
        int32_t L = 10;
        int32_t R = 10;
        rule->FindBorders(10, 15, 5, n, D, E, {0}, {2}, axis, ready, 10, 10, L, R);
        EXPECT_EQ(L, 8);
        EXPECT_EQ(R, 12);
    }
}

TEST(BorderSearch, TheShapeRuleStopsAtTheZeroCrossingOnTheSideOfTheSmallerDerivative)
{
    // A top at 10 with the derivative crossing zero between 4 and 5 (where
    // |D| is smaller at 5) and between 15 and 16 (smaller at 16).
    const std::vector<double> D{-1.0, -2.0, -3.0, -2.0, -1.0, 0.5, 3.0, 6.0, 8.0, 5.0, 0.0,
                                -5.0, -8.0, -6.0, -3.0, -2.0, 0.4, 1.0, 2.0, 1.5, 1.0};
    std::vector<double> E(D.size(), 0.0);
    const auto n = static_cast<int32_t>(D.size());
    CAreaWidthV1Imp rule;
    bool ready = true;
    int32_t L = 10;
    int32_t R = 10;
    rule.FindBorders(10, n - 1, 0, n, D, E, {0}, {2}, IdentityAxis(), ready, 10, 10, L, R);
    EXPECT_EQ(L, 5);
    EXPECT_EQ(R, 16);
}

TEST(BorderSearch, ATopAtIndexOneHasItsInflectionAsLeftBorder)
{
    // The inflection is the top itself (D[0] is below both D[1] and D[2]);
    // on the right the walk from the inflection at 5 stops at n - 2 and the
    // border lies halfway back, rounded up.
    const std::vector<double> D{1.0, 3.0, 2.0, -1.0, -3.0, -2.0, -1.0, -0.5};
    std::vector<double> E(D.size(), 0.0);
    CAreaWidthV1Imp rule;
    bool ready = true;
    int32_t L = 1;
    int32_t R = 1;
    rule.FindBorders(1, 7, 0, 8, D, E, {0}, {2}, IdentityAxis(), ready, 1, 1, L, R);
    EXPECT_EQ(L, 1);
    EXPECT_EQ(R, 6);
}

TEST(BorderSearch, TheLevelFiveBorderFollowsAFlankWhoseDerivativeKeepsRising)
{
    // The left flank of a top at 20: the inflection at 18 (D 10), then the
    // derivative rises again to 20 at 16 before it falls away.
    const auto flank = [](double d15, double d16)
    {
        std::vector<double> D(30, 0.0);
        const double left[] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,  0.0, 0.0, 0.0,
                               0.0, 0.3, 0.8, 3.0, d15, d16, 4.0, 10.0, 5.0, 0.0};
        for (size_t i = 0; i < 21; ++i)
        {
            D[i] = left[i];
        }
        const double right[] = {-10.0, -5.0, -2.0, -0.1, -0.05, 0.0, 0.0, 0.0, 0.0};
        for (size_t i = 0; i < 9; ++i)
        {
            D[21 + i] = right[i];
        }
        return D;
    };
    struct FlankCase
    {
        double d15;
        double d16;
        int32_t border;
    };
    // Rising to 20 at 16 lifts the 5 % level from 0.5 to 1.0, which the
    // derivative crosses at 13 (0.8); a flank that stays below its first
    // maximum keeps the level at 0.5, crossed at 12 (0.3).
    const FlankCase cases[] = {{12.0, 20.0, 13}, {8.0, 9.0, 12}};
    CAreaWidthV2_StartEnd_Level5_Imp rule;
    for (const FlankCase& c : cases)
    {
        SCOPED_TRACE(c.d16);
        const auto D = flank(c.d15, c.d16);
        std::vector<double> E(D.size(), 0.0);
        bool ready = true;
        int32_t L = 20;
        int32_t R = 20;
        rule.FindBordersWithoutCalibration(20, 29, 0, 30, D, E, {0}, {2}, ready, L, R);
        EXPECT_EQ(L, c.border);
        EXPECT_EQ(R, 24);
    }
}

TEST(HalfHeightWidth, VersionOneInterpolatesOrExtrapolatesEachSide)
{
    const auto axis = IdentityAxis();
    const CAreaWidthV1Imp v1;
    const auto width = [&](const std::vector<double>& y, int32_t l, int32_t r)
    {
        double w = -1.0;
        EXPECT_EQ(v1.HalfHeightWidth(axis, y, 2.0, 2.0, l, r, &w, true), kSuccess);
        return w;
    };
    // Both points exactly at half height.
    EXPECT_DOUBLE_EQ(width({0.0, 2.0, 4.0, 2.0, 0.0}, 1, 3), 2.0);
    // The left point at 0.75 of the top: a Gaussian through it crosses half
    // height sqrt(ln 0.5 / ln 0.75) = 1.5522 from the top.
    EXPECT_NEAR(width({0.0, 3.0, 4.0, 2.0, 0.0}, 1, 3), 1.0 + 1.5522, 1e-4);
    // The left point as high as the top: that side fails, the width is
    // twice the right half-width.
    EXPECT_DOUBLE_EQ(width({0.0, 4.0, 4.0, 2.0, 0.0}, 1, 3), 2.0);
    // Below half height: linear interpolation towards the top.
    EXPECT_DOUBLE_EQ(width({0.0, 1.0, 4.0, 3.0, 0.0}, 1, 4), (4.0 - 2.0 / 3.0) - (1.0 + 1.0 / 3.0));
    // Half-height points at the last and the first index have no neighbour
    // towards the top: both sides fail, the width is the span of one point.
    EXPECT_DOUBLE_EQ(width({1.0, 0.0, 0.0, 0.0, 1.0}, 4, 0), 1.0);
}

TEST(HalfHeightWidth, VersionTwoKeepsAtLeastOnePointAndRefusesFarExtrapolations)
{
    const auto axis = IdentityAxis();
    const CAreaWidthV2Imp v2;
    const auto width =
        [&](const std::vector<double>& y, double H, int32_t l, int32_t r, int32_t lb, int32_t rb)
    {
        double w = -1.0;
        EXPECT_EQ(v2.HalfHeightWidth(axis, y, 2.0, H, l, r, lb, rb, &w, true), kSuccess);
        return w;
    };
    // A very narrow peak: 0.4 points, raised to one point.
    EXPECT_DOUBLE_EQ(width({0.0, 0.0, 10.0, 0.0, 0.0}, 8.0, 1, 3, 1, 3), 1.0);
    // A point at 0.98 of the top would put the crossing 5.9 times as far as
    // the point: that side fails and the width is twice the right half-width.
    EXPECT_DOUBLE_EQ(width({0.0, 9.8, 10.0, 5.0, 0.0}, 5.0, 1, 3, 0, 4), 2.0);
    // At 0.9 of the top the extrapolation (2.57 points) is taken, bounded by
    // the left limit at index 0.
    EXPECT_DOUBLE_EQ(width({0.0, 9.0, 10.0, 5.0, 0.0}, 5.0, 1, 3, 0, 4), 3.0);
    // A point below half height followed by a dip: the interpolation spans
    // the two points to the first one at least as high as the start point.
    EXPECT_DOUBLE_EQ(width({0.0, 2.0, 1.0, 10.0, 5.0, 0.0}, 5.0, 1, 4, 0, 5), 4.0 - (1.0 + 3.0 * 2.0 / 8.0));
    // Nothing after the left point is as high as it: the search for the
    // end of the dip stops at the right half-height point, inside the data.
    EXPECT_NEAR(width({0.0, 3.0, 1.0, 1.0, 1.0}, 2.0, 1, 3, 0, 4), 2.0 * 1.5522, 1e-4);
}

TEST(HalfHeightWidth, TheCalibratorFormUsesItsTransformatorOrReportsItsAbsence)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    const CAreaWidthV2Imp v2;
    const std::vector<double> y{0.0, 2.0, 4.0, 2.0, 0.0};
    double w = -1.0;
    EXPECT_EQ(v2.HalfHeightWidth(CCalibrator(CLinearCalibrationConstants(10.0, 0.5)), y, 2.0, 2.0, 1, 3, 0, 4,
                                 &w, false),
              kSuccess);
    EXPECT_DOUBLE_EQ(w, 1.0);
    w = -1.0;
    EXPECT_EQ(v2.HalfHeightWidth(CCalibrator(5), y, 2.0, 2.0, 1, 3, 0, 4, &w, false), kNoTransformator);
    EXPECT_EQ(w, -1.0);
}

TEST(HalfHeightWidth, SampledGaussiansComeOutWithinTheInterpolationError)
{
    // Linear interpolation between samples errs by up to 2.3 % at a standard
    // deviation of 2 points and 1.15 % at 3; the top may lie anywhere
    // between two samples.
    const auto axis = IdentityAxis();
    for (const uint32_t version : {0u, 1u, 2u})
    {
        for (const double sigma : {2.0, 3.0, 4.0, 5.0, 7.0, 10.0})
        {
            for (const double centre : {100.0, 100.25, 100.5})
            {
                SCOPED_TRACE(testing::Message()
                             << "version " << version << ", sigma " << sigma << ", centre " << centre);
                const auto y = Gaussian(201, centre, sigma, 1000.0, 0.0);
                const auto top = static_cast<uint32_t>(std::lround(centre));
                CPeakFinderResult list;
                list.AppendPeak(Located(top, centre, centre, y[top]));
                uint32_t status = 0;
                const auto window = static_cast<uint32_t>(std::max(2.0, std::round(sigma)));
                CAreaWidth(version).Compute(axis, y, &list, &status, {0}, {window}, true, true, 0, 0);
                ASSERT_EQ(status, kSuccess);
                const double truth = 2.35482 * sigma;
                const double tolerance = sigma < 3.5 ? 0.025 : 0.01;
                EXPECT_NEAR(list.GetPeaks()[0].m_dFwhm, truth, tolerance * truth);
            }
        }
    }
}

} // namespace
} // namespace KORU::TEST::FINDERS
