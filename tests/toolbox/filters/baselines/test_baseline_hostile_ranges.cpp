// Non-finite, huge and reversed range bounds given to the median (5),
// top-hat (29) and fixed-window top-hat (35) baselines: each is either
// refused with y unchanged or runs inside the data.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/MedianBaseLine.h"
#include "toolbox/filters/baselines/TopHatBaseLine.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

// Drives three baseline filters over one table of awkward ranges and compares each status with the
// one the table expects. The bounds first pass through a parameter object, whose own refusals have
// a separate test. The other two tests build the same spectrum, filter a fresh copy for each range
// and then check the result: size kept, values finite, and no change at all when the status is not
// 1. The filters must be registered beforehand, which the inherited suite set-up does.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class HostileBaseLineRanges : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    // Filters y in place and returns the status of the filtering call alone; the filter's result
    // object is not fetched.
    static uint32_t Run(uint32_t type, const CParameter& p, const std::vector<double>* x, std::vector<double>* y)
    {
        return RunFilter(type, p, x, y);
    }
};

struct SRange
{
    const char* name;
    double start;
    double end;
    // Expected statuses, where 1 means the filter ran. The infinite start, for example, must give
    // 701 from the median filter and 1904 from both top-hat filters.
    uint32_t median;
    uint32_t topHat;
};

// Bounds the parameter accepts (it refuses NaN and negative ones) but that
// lie outside the data (x runs from 100 to 299.95) or are reversed.
const std::vector<SRange> kRanges = {
    {"infinite start", kInf, 300.0, 701, 1904},
    {"infinite end", 150.0, kInf, 1, 1},
    {"huge start", 1e300, 300.0, 701, 1904},
    {"huge end", 150.0, 1e300, 1, 1},
    {"start after end", 250.0, 150.0, 701, 1904},
    // The median baseline clips its range to the data; the top-hat ones
    // refuse a start outside it.
    {"start below the data", 0.0, 200.0, 1, 1904},
    {"end below the data", 150.0, 0.0, 701, 1904},
    {"both beyond the data", 400.0, 500.0, 701, 1904},
};

TEST_F(HostileBaseLineRanges, TheParameterRefusesNaNAndNegativeBounds)
{
    for (double bad : {kNaN, -kInf, -1.0})
    {
        // A new parameter for each value, so the getters below show that a refused bound stays
        // unset rather than returning one from an earlier pass.
        CTopHatBaseLineParameter p;
        EXPECT_FALSE(p.SetRangeStart(bad)) << bad;
        EXPECT_FALSE(p.SetRangeEnd(bad)) << bad;
        double value = 0.0;
        EXPECT_FALSE(p.GetRangeStart(value)) << bad;
        EXPECT_FALSE(p.GetRangeEnd(value)) << bad;
    }
}

TEST_F(HostileBaseLineRanges, MedianBaselineRefusesOrStaysInsideTheData)
{
    const std::vector<double> x = Axis(4000, 100.0, 0.05);
    // The fixed seed and zero slope give both range tests the same data, so their outcomes differ
    // only by filter and range.
    const std::vector<double> original = KORU::TEST::FILTERS::PeakSpectrum(4000, 100.0, 0.0, 5);
    for (const SRange& r : kRanges)
    {
        CMedianBaseLineParameter p;
        p.SetRangeStart(r.start);
        p.SetRangeEnd(r.end);
        // Filtering overwrites its input, so each range needs its own copy and the original stays
        // available for comparison.
        std::vector<double> y = original;
        const uint32_t status = Run(5u, p, &x, &y);
        EXPECT_EQ(status, r.median) << r.name;
        ASSERT_EQ(y.size(), original.size()) << r.name;
        if (status != 1)
        {
            EXPECT_EQ(y, original) << r.name << " status " << status;
        }
        // Checked for accepted ranges too, where an infinite bound such as the end in the second
        // row could otherwise leak into the output. The assertion ends the test at the first bad
        // value instead of reporting thousands.
        for (double v : y)
        {
            ASSERT_TRUE(std::isfinite(v)) << r.name << " status " << status;
        }
    }
}

TEST_F(HostileBaseLineRanges, TopHatBaselinesRefuseOrStayInsideTheData)
{
    const std::vector<double> x = Axis(4000, 100.0, 0.05);
    const std::vector<double> original = KORU::TEST::FILTERS::PeakSpectrum(4000, 100.0, 0.0, 5);
    // Both types take the same parameter class and must answer alike, so one status column serves
    // them.
    for (uint32_t type : {29u, 35u})
    {
        for (const SRange& r : kRanges)
        {
            CTopHatBaseLineParameter p;
            // The qualified name calls the base class version directly, whatever the derived
            // parameter class declares under that name.
            p.CBaseLineParameter::SetOption3(true);
            p.SetRangeStart(r.start);
            p.SetRangeEnd(r.end);
            std::vector<double> y = original;
            const uint32_t status = Run(type, p, &x, &y);
            EXPECT_EQ(status, r.topHat) << type << " " << r.name;
            ASSERT_EQ(y.size(), original.size()) << type << " " << r.name;
            // A refusal has to come before the first write: even one changed point fails this
            // exact comparison.
            if (status != 1)
            {
                EXPECT_EQ(y, original) << type << " " << r.name << " status " << status;
            }
            for (double v : y)
            {
                ASSERT_TRUE(std::isfinite(v)) << type << " " << r.name << " status " << status;
            }
        }
    }
}

} // namespace
