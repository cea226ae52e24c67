// The autocorrelation, Fourier, wavelet feature and data-reduction filters on
// hostile spectra: empty or one point, non-finite values, an x of another
// length than y. Each ends with a status; a refusal leaves y as it was and no
// filter reads outside the data.
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/smoothing/ReduceData.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A sine of amplitude 1 about 5, so each value lies between 4 and 6 and whatever is hostile in a
// case comes from the points planted afterwards.
std::vector<double> Wave(size_t n)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = 5.0 + std::sin(0.1 * static_cast<double>(i));
    return y;
}

std::vector<double> Axis(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = 100.0 + 0.5 * static_cast<double>(i);
    return x;
}

struct YCase
{
    const char* name;
    std::vector<double> y;
};

std::vector<YCase> HostileY()
{
    std::vector<double> nan = Wave(200);
    nan[50] = kNaN;
    std::vector<double> inf = Wave(200);
    // Opposite infinities side by side: a sum that takes in both is NaN, not infinite.
    inf[70] = kInf;
    inf[71] = -kInf;
    std::vector<double> huge = Wave(200);
    // Both values are finite, but their difference of 2e308 is beyond the largest double, about
    // 1.8e308, so plain arithmetic on the pair overflows.
    huge[10] = 1e308;
    huge[11] = -1e308;
    return {{"empty", {}}, {"one", {3.0}}, {"two", {3.0, 4.0}}, {"NaN", nan}, {"infinite", inf},
            {"huge", huge}, {"all NaN", std::vector<double>(64, kNaN)}};
}

struct FilterCase
{
    const char* name;
    uint32_t type;
    std::shared_ptr<CParameter> parameter;
};

std::vector<FilterCase> Filters()
{
    // One parameter object serves types 14 and 15; the shared pointer keeps it alive in both rows.
    auto autoCorr = std::make_shared<CAutoCorrParameter>();
    autoCorr->SetWidth(3);
    autoCorr->SetCycles(3);
    auto fourier = std::make_shared<CFourierParameter>();
    auto features = std::make_shared<CWaveletFeatureExtractionParameter>();
    features->SetOption1(CWavelet::kHaar);
    return {{"autocorrelation", 14, autoCorr},
            {"autocorrelation rev 2", 15, autoCorr},
            {"Fourier", 9, fourier},
            {"wavelet features", 27, features}};
}

// The axis of each run: none, as long as y, half as long, nine longer.
std::vector<double> AxisFor(int axis, size_t n)
{
    // For n = 200 the lengths are 0, 200, 100 and 209; for an empty y they are 0, 0, 0 and 9, so
    // an axis without data is covered too. The index is not checked and must be 0 to 3.
    const size_t lengths[] = {0, n, n / 2, n + 9};
    return Axis(lengths[axis]);
}

TEST(HostileSmoothing, EveryFilterEndsWithAStatusAndARefusalKeepsY)
{
    // Comes before any CFilter is built from a type number. Each test calls it, so each can run
    // alone.
    RegisterSmoothingFilters();
    for (const FilterCase& f : Filters())
    {
        for (const YCase& c : HostileY())
        {
            for (int axis = 0; axis < 4; ++axis)
            {
                SCOPED_TRACE(testing::Message() << f.name << ", " << c.name << ", axis " << axis);
                uint32_t status = 0;
                CFilter filter(f.type, *f.parameter, &status);
                ASSERT_EQ(status, 1u);
                std::vector<double> y = c.y;
                const std::vector<double> x = AxisFor(axis, c.y.size());
                // The constructor left 1 here. Clearing it makes a Filter call that never writes
                // its status fail the check against 0 below.
                status = 0;
                ASSERT_NO_THROW(filter.Filter(axis == 0 ? nullptr : &x, &y, &status));
                EXPECT_NE(status, 0u);
                if (status != 1)
                {
                    EXPECT_EQ(y.size(), c.y.size());
                    // NaN differs from itself, so a planted NaN that was rightly kept needs the
                    // second half of the condition.
                    for (size_t i = 0; i < y.size(); ++i)
                        EXPECT_TRUE(y[i] == c.y[i] || (std::isnan(y[i]) && std::isnan(c.y[i]))) << i;
                }
            }
        }
    }
}

// Both outcomes pass: either x and y come back equally long, or the call is refused and the axis
// is unchanged. Axis 0 is left out because this call always gets an x.
TEST(HostileSmoothing, BinningKeepsXAndYOfOneLengthOrRefusesThem)
{
    RegisterSmoothingFilters();
    CReduceDataParameter p;
    ASSERT_TRUE(p.SetMode(1));
    ASSERT_TRUE(p.SetBinningFactor(3));
    for (const YCase& c : HostileY())
    {
        for (int axis = 1; axis < 4; ++axis)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", axis " << axis);
            uint32_t status = 0;
            CFilter filter(30, p, &status);
            ASSERT_EQ(status, 1u);
            std::vector<double> y = c.y;
            std::vector<double> x = AxisFor(axis, c.y.size());
            const std::vector<double> x0 = x;
            ASSERT_NO_THROW(filter.FilterAxis(&x, &y, &status));
            if (status == 1)
                EXPECT_EQ(x.size(), y.size());
            else
            {
                // The axis is finite, so whole vectors can be compared. y may hold NaN, which
                // would make equal vectors look different, so its length is compared.
                EXPECT_EQ(x, x0);
                EXPECT_EQ(y.size(), c.y.size());
            }
        }
    }
}

} // namespace
