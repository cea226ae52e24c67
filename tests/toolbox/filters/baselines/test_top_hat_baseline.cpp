// The top-hat baseline (type 29): the width model, the segmented opening
// with its pre-filter, clipping, the median offset, the noise choice and
// refused input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/TopHatBaseLine.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

#include "fixtures/top_hat_width_fixture.inc"

// Checks filter 29 from its width model up to complete runs with baseline, noise and level
// results. Most tests build a parameter, run the filter in place on a synthetic spectrum, and
// compare y with a saved copy or with a second run that differs in one setting. BaselineOnly()
// leaves the noise estimate out where only the baseline matters. The last test calls the opening
// and the two estimate forms directly, after a run has given the filter object its calibration.
constexpr uint32_t kTopHat = 29;

// The fixed default seed makes repeated calls with the same arguments return the same spectrum, so
// a test can rebuild its input after a run has changed it.
std::vector<double> Spectrum(size_t n, double offset, double slope, uint32_t seed = 19)
{
    return KORU::TEST::FILTERS::PeakSpectrum(n, offset, slope, seed);
}

class TopHatBaseLine : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    static uint32_t Run(const CTopHatBaseLineParameter& p, const std::vector<double>* x,
                        std::vector<double>* y, CBaseLineResult* result = nullptr)
    {
        return RunFilter(kTopHat, p, x, y, result);
    }

    // A parameter that skips the noise estimate.
    static CTopHatBaseLineParameter BaselineOnly()
    {
        // Clipping keeps its default here, which is on: the clipping test gets its clipped run
        // from this parameter unchanged.
        CTopHatBaseLineParameter p;
        p.CBaseLineParameter::SetOption3(true);
        return p;
    }
};

TEST_F(TopHatBaseLine, TheWidthModelFollowsThePeakWidthOfTheMass)
{
    for (size_t i = 0; i < kWidthMasses.size(); ++i)
    {
        const double m = kWidthMasses[i];
        // The tolerance is relative, so small and large widths are held to the same number of
        // digits.
        EXPECT_NEAR(CTopHatBaseLineImp::WidthModel(m, 0, 0.0), kWidthPlain[i], 1e-9 * kWidthPlain[i]) << m;
        EXPECT_NEAR(CTopHatBaseLineImp::WidthModel(m, 1, 0.0), kWidthPreset1[i], 1e-9 * kWidthPreset1[i])
            << m;
        EXPECT_NEAR(CTopHatBaseLineImp::WidthModel(m, 0, 0.1), kWidthRelative[i], 1e-9 * kWidthRelative[i])
            << m;
    }
}

TEST_F(TopHatBaseLine, RemovesFlatAndSlopedBaselinesAndKeepsThePeaks)
{
    for (double slope : {0.0, 0.01})
    {
        const size_t n = 20000;
        const std::vector<double> x = Axis(n, 200.0, 0.05);
        std::vector<double> y = Spectrum(n, 100.0, slope);
        CBaseLineResult result;
        // The default parameter also runs the noise estimate, so this covers the complete path and
        // not just the baseline.
        ASSERT_EQ(Run(CTopHatBaseLineParameter(), &x, &y, &result), 1u) << slope;
        double sum = 0.0;
        size_t count = 0;
        for (size_t i = 0; i < n; ++i)
        {
            // Positions 120 to 130 of each 250-point period hold the peak at 125 and its flanks.
            // The mean is taken over the rest.
            const size_t r = i % 250;
            if (r < 120 || r > 130)
            {
                sum += y[i];
                ++count;
            }
        }
        // The opening of the lower quartile runs along the lower edge of the
        // noise: the corrected noise lies a little above 0.
        EXPECT_NEAR(sum / static_cast<double>(count), 0.0, 2.0 * 2.0) << slope;
        // Every tenth peak is checked, from 2125 to 17125. Peaks less than 2000 points from an end
        // are left out.
        for (size_t c = 2125; c + 2000 < n; c += 2500)
        {
            EXPECT_NEAR(y[c], 100.0, 3.0 * 2.0 + 4.0) << slope << " peak at " << c;
        }
    }
}

TEST_F(TopHatBaseLine, ThreePointsAreAcceptedAndTwoAreRefused)
{
    std::vector<double> three = {1.0, 5.0, 2.0};
    EXPECT_EQ(Run(BaselineOnly(), nullptr, &three), 1u);
    std::vector<double> two = {1.0, 5.0};
    EXPECT_EQ(Run(BaselineOnly(), nullptr, &two), kTopHatBadInput);
    // Refused input has to come back unchanged, since y is also the output.
    EXPECT_EQ(two, (std::vector<double>{1.0, 5.0}));
    std::vector<double> y = {1.0, 5.0, 2.0, 4.0};
    const std::vector<double> shorter = {0.0, 1.0, 2.0};
    EXPECT_EQ(Run(BaselineOnly(), &shorter, &y), kTopHatBadInput);
    // The missing y is reported even though x is given: without y there is no length to compare x
    // with.
    EXPECT_EQ(Run(BaselineOnly(), &shorter, nullptr), kTopHatMissingY);
}

TEST_F(TopHatBaseLine, ARangeOfOnePointMakesThatPointZero)
{
    const std::vector<double> x = Axis(50, 100.0, 1.0);
    std::vector<double> y = Spectrum(50, 10.0, 0.0);
    const std::vector<double> original = y;
    CTopHatBaseLineParameter p = BaselineOnly();
    // On this axis mass 120 is index 20, so start and end select the same single point. The
    // opening of one point is the point itself, which leaves 0 after the subtraction.
    p.SetRangeStart(120.0);
    p.SetRangeEnd(120.0);
    ASSERT_EQ(Run(p, &x, &y), 1u);
    for (size_t i = 0; i < y.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(y[i], i == 20 ? 0.0 : original[i]) << i;
    }
}

TEST_F(TopHatBaseLine, RangesOutsideTheDataOrShorterThanAWidthChangeNothing)
{
    // The masses run from 200 to 299.95, so a start of 150 lies outside. The range 240 to 241 is
    // valid input but covers only about 20 steps of 0.05, so it is the opening that refuses it.
    const std::vector<double> x = Axis(2000, 200.0, 0.05);
    std::vector<double> y = Spectrum(2000, 100.0, 0.0);
    const std::vector<double> original = y;
    struct Range
    {
        const char* name;
        double start;
        double end;
        uint32_t status;
    };
    for (const Range& r :
         std::vector<Range>{{"start below the data", 150.0, 250.0, kTopHatBadInput},
                            {"start after the end", 250.0, 240.0, kTopHatBadInput},
                            {"shorter than a segment width", 240.0, 241.0, kTopHatOpeningRefused}})
    {
        CTopHatBaseLineParameter p = BaselineOnly();
        p.SetRangeStart(r.start);
        p.SetRangeEnd(r.end);
        // A new result for each case makes sure that a baseline function found below could only
        // come from that case.
        CBaseLineResult result;
        EXPECT_EQ(Run(p, &x, &y, &result), r.status) << r.name;
        // The cases share y, so each one relies on the earlier ones having left it unchanged.
        EXPECT_EQ(y, original) << r.name;
        CFunction baseline;
        EXPECT_FALSE(result.GetBaselineFunction(baseline)) << r.name;
    }
}

TEST_F(TopHatBaseLine, ClippingRaisesTheBaselineByTheUndershoot)
{
    const std::vector<double> x = Axis(3000, 200.0, 0.05);
    const std::vector<double> original = Spectrum(3000, 100.0, 0.0);
    CTopHatBaseLineParameter unclipped = BaselineOnly();
    // The unclipped run shows where the baseline exceeds the data and by how much. The clipped run
    // is measured against it.
    unclipped.SetClipNegative(false);
    std::vector<double> plain = original;
    ASSERT_EQ(Run(unclipped, &x, &plain), 1u);
    std::vector<double> clipped = original;
    CBaseLineResult result;
    ASSERT_EQ(Run(BaselineOnly(), &x, &clipped, &result), 1u);
    CFunction baseline;
    ASSERT_TRUE(result.GetBaselineFunction(baseline));
    size_t undershoots = 0;
    for (size_t i = 0; i < original.size(); ++i)
    {
        if (plain[i] < 0.0)
        {
            ++undershoots;
            // Corrected -d over a baseline b: 0, and the baseline b + d.
            EXPECT_DOUBLE_EQ(clipped[i], 0.0) << i;
            // The original is b - d and plain is -d, so b + d equals the original minus twice
            // plain. For data of 98 over a baseline of 100, plain is -2 and the raised baseline is
            // 98 + 4 = 102.
            EXPECT_NEAR(baseline.GetValue(x[i], 0), original[i] - 2.0 * plain[i], 1e-9) << i;
        }
        else
        {
            EXPECT_DOUBLE_EQ(clipped[i], plain[i]) << i;
        }
    }
    // Without enough undershoots the branch for negative values would hardly be tested, and the
    // loop could pass without showing anything.
    EXPECT_GT(undershoots, 10u);
}

TEST_F(TopHatBaseLine, TheMedianOffsetShiftsTheWholeSpectrum)
{
    const std::vector<double> x = Axis(3000, 200.0, 0.05);
    const std::vector<double> original = Spectrum(3000, 100.0, 0.0);
    CTopHatBaseLineParameter ranged = BaselineOnly();
    // Mass 220 is index 400 and mass 300 is index 2000, so there are points on both sides of the
    // range.
    ranged.SetRangeStart(220.0);
    ranged.SetRangeEnd(300.0);
    std::vector<double> plain = original;
    ASSERT_EQ(Run(ranged, &x, &plain), 1u);
    // Copying the ranged parameter leaves the offset as the only difference between the two runs.
    CTopHatBaseLineParameter shifted = ranged;
    shifted.SetMedianOffset(true);
    std::vector<double> offset = original;
    ASSERT_EQ(Run(shifted, &x, &offset), 1u);
    // The shift is read at the first point of the range and then expected everywhere else.
    const double v = plain[400] - offset[400];
    EXPECT_GT(v, 0.0);
    // Indexes 0, 100 and 399 lie before the range, 1500 inside and 2999 after it. The offset
    // therefore also moves points that the baseline correction leaves alone.
    for (size_t i : {0u, 100u, 399u, 1500u, 2999u})
    {
        EXPECT_NEAR(plain[i] - offset[i], v, 1e-9) << i;
    }
}

TEST_F(TopHatBaseLine, WithoutXOrCalibrationTheMassesAreTheIndexes)
{
    const std::vector<double> original = Spectrum(3000, 100.0, 0.0);
    const std::vector<double> indexes = Axis(3000, 0.0, 1.0);
    std::vector<double> withX = original;
    std::vector<double> withoutX = original;
    CBaseLineResult a;
    CBaseLineResult b;
    ASSERT_EQ(Run(BaselineOnly(), &indexes, &withX, &a), 1u);
    ASSERT_EQ(Run(BaselineOnly(), nullptr, &withoutX, &b), 1u);
    // Exact equality is intended: an x that counts 0, 1, 2 and so on must lead to the same
    // arithmetic as no x at all.
    EXPECT_EQ(withX, withoutX);
    CFunction fa;
    CFunction fb;
    ASSERT_TRUE(a.GetBaselineFunction(fa));
    ASSERT_TRUE(b.GetBaselineFunction(fb));
    // The baseline functions must agree too, so without x their argument is the point index.
    EXPECT_DOUBLE_EQ(fa.GetValue(1234.0, 0), fb.GetValue(1234.0, 0));
}

TEST_F(TopHatBaseLine, AfterResetTheIonNoisePathRunsAndOtherwiseTheStandardMapping)
{
    const std::vector<double> x = Axis(6000, 200.0, 0.05);
    std::vector<double> y = Spectrum(6000, 100.0, 0.0);
    CBaseLineResult ion;
    ASSERT_EQ(Run(CTopHatBaseLineParameter(), &x, &y, &ion), 1u);
    CFunction noise;
    ASSERT_TRUE(ion.GetNoiseFunction(noise));
    EXPECT_EQ(noise.GetKind(), 2u);

    CTopHatBaseLineParameter histogram;
    histogram.SetUseIonNoise(false);
    // The previous run changed y in place, so the spectrum is built again from the same seed.
    y = Spectrum(6000, 100.0, 0.0);
    CBaseLineResult v2;
    ASSERT_EQ(Run(histogram, &x, &y, &v2), 1u);
    ASSERT_TRUE(v2.GetNoiseFunction(noise));
    EXPECT_EQ(noise.GetKind(), kNoiseFunctionAkimaNoUndershoot);

    // Option4 chooses version 1 even with the ion-noise flag set.
    CTopHatBaseLineParameter first;
    // The qualifier matters: CBaseLineParameter has a SetOption4 of its own, which sets a
    // different option.
    first.CHistogramNoiseParameter::SetOption4(true);
    y = Spectrum(6000, 100.0, 0.0);
    CBaseLineResult v1;
    Run(first, &x, &y, &v1);
    ASSERT_TRUE(v1.GetNoiseFunction(noise));
    EXPECT_EQ(noise.GetKind(), kNoiseFunctionAkima);
    // The start value only initialises the variable. What is checked is that this path stores a
    // level in the result.
    double level = -1.0;
    EXPECT_TRUE(v1.GetLevel(level));
}

TEST_F(TopHatBaseLine, SegmentOpeningAndTheUnclampedFormMatchTheirDefinitions)
{
    // An opening takes moving minima and then moving maxima of those. The single 9 vanishes in the
    // first step and cannot return in the second, so only ones remain.
    std::vector<double> data = {1, 1, 9, 1, 1, 1};
    ASSERT_EQ(CTopHatBaseLineImp::OpenSegment(data, 0, 6), 1u);
    EXPECT_EQ(data, std::vector<double>(6, 1.0));
    EXPECT_EQ(CTopHatBaseLineImp::OpenSegment(data, 3, 6), kTopHatOpeningRefused);

    // Below 129720 and without the pre-filter both forms give the same
    // opening when no width reaches the data length.
    const std::vector<double> x = Axis(20000, 200.0, 0.05);
    const std::vector<double> y = Spectrum(20000, 100.0, 0.0);
    CTopHatBaseLineImp filter;
    CTopHatBaseLineParameter p;
    p.SetCalibrationTransformator(CreateLinearCalibrationFromAxis(&x, x.size()));
    uint32_t status = 0;
    // The order is fixed: the parameter with its calibration first, then a run, then the
    // estimates.
    filter.SetParameter(p, &status);
    // Both estimates overwrite their data with the baseline, so each form gets its own copy of the
    // spectrum.
    std::vector<double> clamped = y;
    std::vector<double> unclamped = y;
    std::vector<int32_t> ends;
    std::vector<int32_t> unclampedEnds;
    // The estimate converts through the calibration of a run.
    std::vector<double> copy = y;
    filter.Filter(&x, &copy, &status);
    // The range is given by its first and last index, both included: 0 to 19999 for 20000 points.
    ASSERT_EQ(filter.EstimateBaseline(x, clamped, 0, 19999, ends, 0, 0.0, false), 1u);
    ASSERT_EQ(filter.EstimateBaselineUnclamped(x, unclamped, 0, 19999, unclampedEnds, 0, 0.0), 1u);
    // Equal segment ends show that both forms divided the range alike, before the opened values
    // are compared.
    EXPECT_EQ(ends, unclampedEnds);
    EXPECT_EQ(clamped, unclamped);
    for (size_t i = 0; i < y.size(); i += 500)
    {
        // The estimate holds the baseline, and an opening cannot rise above the data it was taken
        // from.
        EXPECT_LE(clamped[i], y[i]) << i;
    }
}

} // namespace
