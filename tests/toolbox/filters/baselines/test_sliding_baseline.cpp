// The sliding baseline (type 4): the base level on a noisy constant, the
// state carried from one run to the next and cleared by a new parameter, a
// flat start that once froze the bands, and refused input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/SlidingBaseLine.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr uint32_t kSliding = 4;

std::vector<double> NoisyConstant(size_t n, double c, double sigma, uint64_t seed = 4)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<double> y(n);
    for (double& v : y)
    {
        v = c + noise(rng);
    }
    return y;
}

double BaseLevel(CFilter& filter)
{
    CBaseLineResult result;
    filter.GetResult(result, nullptr);
    double b = 0.0;
    EXPECT_TRUE(result.GetBaseLevel(b));
    return b;
}

TEST(SlidingBaseLine, NoisyConstantGivesItsLevelAndThreeTimesItsSpread)
{
    RegisterBaseLineFilters();
    CFilter filter(kSliding, CSlidingBaseLineParameter(), nullptr);
    std::vector<double> y = NoisyConstant(30000, 500.0, 3.0);
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    // The band accepts the points around b, clipping the tails: b sits
    // within a fraction of sigma of c, and the accepted spread below sigma.
    EXPECT_NEAR(BaseLevel(filter), 500.0, 1.0);
    CBaseLineResult result;
    filter.GetResult(result, nullptr);
    double level = 0.0;
    double t = 0.0;
    ASSERT_TRUE(result.GetLevel(level));
    ASSERT_TRUE(result.GetTimeConstant(t));
    EXPECT_GT(level, 3.0);
    EXPECT_LT(level, 3.0 * 3.0 * 1.1);
    EXPECT_EQ(t, 5000.0);
    // The corrected trace lies around 0.
    double mean = 0.0;
    for (size_t i = 10000; i < y.size(); ++i)
    {
        mean += y[i];
    }
    EXPECT_NEAR(mean / 20000.0, 0.0, 0.5);
}

TEST(SlidingBaseLine, StateCarriesOverAndASecondIdenticalRunChangesNothing)
{
    RegisterBaseLineFilters();
    const std::vector<double> trace = NoisyConstant(8000, 50.0, 1.0, 9);

    CFilter whole(kSliding, CSlidingBaseLineParameter(), nullptr);
    std::vector<double> once = trace;
    uint32_t status = 0;
    whole.Filter(nullptr, &once, &status);
    ASSERT_EQ(status, 1u);

    CFilter pieces(kSliding, CSlidingBaseLineParameter(), nullptr);
    std::vector<double> first(trace.begin(), trace.begin() + 5000);
    pieces.Filter(nullptr, &first, &status);
    ASSERT_EQ(status, 1u);
    // The same piece again: nothing is done, and the run reports success.
    std::vector<double> again(trace.begin(), trace.begin() + 5000);
    status = 77;
    pieces.Filter(nullptr, &again, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(again, std::vector<double>(trace.begin(), trace.begin() + 5000));
    // The longer trace: only the points after the first piece are done,
    // exactly as one run over the whole.
    std::vector<double> longer = trace;
    status = 77;
    pieces.Filter(nullptr, &longer, &status);
    EXPECT_EQ(status, 1u);
    for (size_t i = 0; i < trace.size(); ++i)
    {
        EXPECT_EQ(longer[i], i < 5000 ? trace[i] : once[i]) << i;
    }
    EXPECT_EQ(BaseLevel(pieces), BaseLevel(whole));

    // A new parameter clears the state: the whole trace is done again.
    pieces.SetParameter(CSlidingBaseLineParameter(), &status);
    EXPECT_EQ(status, 1u);
    std::vector<double> fresh = trace;
    pieces.Filter(nullptr, &fresh, &status);
    EXPECT_EQ(fresh, once);
}

TEST(SlidingBaseLine, FlatStartDoesNotFreezeTheBands)
{
    // 3,000 zeros open the trace: the start window gives a step of 0, which
    // is raised to the smallest change in that window, so the level still
    // climbs to the trace's.
    RegisterBaseLineFilters();
    std::vector<double> y(3000, 0.0);
    const std::vector<double> rest = NoisyConstant(60000, 10.0, 1.0, 12);
    y.insert(y.end(), rest.begin(), rest.end());
    CSldBaseLineImp filter;
    uint32_t status = 0;
    filter.SetParameter(CSlidingBaseLineParameter(), &status);
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_GT(filter.GetStep(), 0.0);
    CBaseLineResult result;
    filter.GetResult(result, nullptr);
    double b = 0.0;
    ASSERT_TRUE(result.GetBaseLevel(b));
    EXPECT_GT(b, 5.0);

    // With a minimum step the given floor serves instead.
    CSlidingBaseLineParameter p;
    p.SetMinimumStep(0.25);
    CSldBaseLineImp floored;
    floored.SetParameter(p, &status);
    std::vector<double> z(5000, 0.0);
    floored.Filter(nullptr, &z, &status);
    EXPECT_EQ(floored.GetStep(), 0.25);
}

TEST(SlidingBaseLine, GivenStartLevelAndStepAreKeptInTheResult)
{
    RegisterBaseLineFilters();
    CSlidingBaseLineParameter p;
    p.SetStartLevel(7.0);
    p.SetStartStep(0.5);
    p.SetTimeConstant(100.0);
    p.SetZeroOutput(true);
    CFilter filter(kSliding, p, nullptr);
    std::vector<double> y = NoisyConstant(2000, 7.0, 0.1);
    y[1000] = 100.0;
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    CBaseLineResult result;
    filter.GetResult(result, nullptr);
    double level = 0.0;
    double step = 0.0;
    double t = 0.0;
    ASSERT_TRUE(result.GetStartLevel(level));
    ASSERT_TRUE(result.GetStartStep(step));
    ASSERT_TRUE(result.GetTimeConstant(t));
    EXPECT_EQ(level, 7.0);
    EXPECT_EQ(step, 0.5);
    EXPECT_EQ(t, 100.0);
    // Zero output: inside the band 0, the spike keeps its height over b.
    EXPECT_EQ(y[10], 0.0);
    EXPECT_NEAR(y[1000], 93.0, 0.5);
}

TEST(SlidingBaseLine, EmptyOrMissingDataIsRefused)
{
    RegisterBaseLineFilters();
    CFilter filter(kSliding);
    std::vector<double> empty;
    uint32_t status = 0;
    filter.Filter(nullptr, &empty, &status);
    EXPECT_EQ(status, kSlidingBadRange);
    filter.Filter(nullptr, nullptr, &status);
    EXPECT_EQ(status, kSlidingMissingData);

    CSldBaseLineImp direct;
    std::vector<double> data(10, 1.0);
    std::vector<double> shorter(9, 0.0);
    direct.Run(&data, &shorter, 0, 9, &status);
    EXPECT_EQ(status, kSlidingBadRange);
    direct.Run(&data, nullptr, 5, 4, &status);
    EXPECT_EQ(status, kSlidingBadRange);
    direct.Run(&data, nullptr, 0, 10, &status);
    EXPECT_EQ(status, kSlidingBadRange);
    filter.SetParameter(CTangentialBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
}

} // namespace
