/*
 * Checks the peak analysis of the central service on short hand-made spectra where each result can
 * be worked out by hand. A helper hides the long argument list and picks the form with or without
 * a value count; results come back in a struct preset to -1, so an output that was not written can
 * be told from a result. One test covers successful analyses, one the limit set by the count, and
 * one the status code and fallback values of each failure. The top index goes in as a guess and
 * comes back as the index used.
 */
#include "toolbox/core/CentralService.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

namespace
{

struct SOutputs
{
    // o1 and o2 take the crossings at the requested level, o3 and o4 those at half height.
    double centroid = -1, height = -1, o1 = -1, o2 = -1, o3 = -1, o4 = -1;
};

// The count form with a count of UINT32_MAX analyses every value, like the
// form without count.
uint32_t Analyse(const std::vector<double>& y, int32_t left, int32_t right, int32_t& top, double level,
                 SOutputs& o, double base = 0.0, uint32_t count = UINT32_MAX)
{
    CCentralService service;
    if (count == UINT32_MAX)
    {
        return service.AnalysePeak(y, left, right, &top, level, &o.centroid, &o.height, &o.o1, &o.o2, &o.o3,
                                   &o.o4, base, true, false, 0.0, nullptr, false, false);
    }
    return service.AnalysePeak(y, count, left, right, &top, level, &o.centroid, &o.height, &o.o1, &o.o2, &o.o3,
                               &o.o4, base, true, false, 0.0, nullptr, false, false);
}

} // namespace

TEST(AnalysePeak, CentroidHeightAndCrossings)
{
    struct Case
    {
        const char* name;
        std::vector<double> y;
        int32_t left, right, top;
        double level, base;
        int32_t topOut;
        SOutputs expected;
    };
    const std::vector<double> triangle{0, 0, 2, 4, 6, 4, 2, 0, 0};
    // Crossings are interpolated between neighbouring samples. For the triangle at level 50 the
    // cut is 3, halfway between 2 at index 2 and 4 at index 3, giving 2.5. At level 25 the cut is
    // 1.5, three quarters of the way from index 1 to 2, giving 1.75, while the half-height pair
    // stays at 2.5 and 5.5.
    const Case cases[] = {
        {"half level", triangle, 0, 8, 4, 50.0, 0.0, 4, {4.0, 6.0, 2.5, 5.5, 2.5, 5.5}},
        {"quarter level", triangle, 0, 8, 4, 25.0, 0.0, 4, {4.0, 6.0, 1.75, 6.25, 2.5, 5.5}},
        // Weights y - 3 over 6 and 5: (2*3 + 3*2) / 5.
        {"asymmetric", {0, 3, 6, 5, 1, 0}, 0, 5, 2, 50.0, 0.0, 2, {2.4, 6.0, 1.0, 3.5, 1.0, 3.5}},
        // The top climbs to the maximum and is handed back.
        {"climbing top", {0, 3, 6, 5, 1, 0}, 0, 5, 1, 50.0, 0.0, 2, {2.4, 6.0, 1.0, 3.5, 1.0, 3.5}},
        // A right index of n is analysed as n - 1.
        {"right at n", {0, 3, 6, 5, 1, 0}, 0, 6, 2, 50.0, 0.0, 2, {2.4, 6.0, 1.0, 3.5, 1.0, 3.5}},
        // Base 2: cut 4 and half height 4.
        {"base", triangle, 0, 8, 4, 50.0, 2.0, 4, {4.0, 6.0, 3.0, 5.0, 3.0, 5.0}},
        // The peak does not fall to the cut inside the range: its ends.
        {"range ends", triangle, 3, 5, 4, 10.0, 0.0, 4, {4.0, 6.0, 3.0, 5.0, 3.0, 5.0}},
    };
    for (const Case& c : cases)
    {
        // A copy, because the call writes the climbed index back through the pointer.
        int32_t top = c.top;
        SOutputs o;
        EXPECT_EQ(Analyse(c.y, c.left, c.right, top, c.level, o, c.base), 1u) << c.name;
        EXPECT_EQ(top, c.topOut) << c.name;
        EXPECT_NEAR(o.centroid, c.expected.centroid, 1e-12) << c.name;
        // Compared exactly, since the height is the sample at the top itself. The base is not
        // subtracted: with base 2 it is still 6.
        EXPECT_EQ(o.height, c.expected.height) << c.name;
        EXPECT_NEAR(o.o1, c.expected.o1, 1e-12) << c.name;
        EXPECT_NEAR(o.o2, c.expected.o2, 1e-12) << c.name;
        EXPECT_NEAR(o.o3, c.expected.o3, 1e-12) << c.name;
        EXPECT_NEAR(o.o4, c.expected.o4, 1e-12) << c.name;
    }
}

TEST(AnalysePeak, TheCountFormSeesOnlyTheFirstValues)
{
    const std::vector<double> y{0, 3, 6, 5, 1, 0};
    int32_t top = 2;
    SOutputs o;
    EXPECT_EQ(Analyse(y, 0, 6, top, 50.0, o, 0.0, 4), 1u);
    // Index 4 is beyond the count: the right crossing is the last counted point.
    EXPECT_NEAR(o.o2, 3.0, 1e-12);
    // The centroid equals that of the full list because the value 1 at index 4 lies below the cut
    // of 3 and carries no weight.
    EXPECT_NEAR(o.centroid, 2.4, 1e-12);
}

TEST(AnalysePeak, EachFailureHasItsCodeAndFallsBackToTheTop)
{
    const std::vector<double> y{0, 3, 6, 5, 1, 0};
    struct Case
    {
        const char* name;
        std::vector<double> y;
        int32_t left, right, top;
        double level, base;
        uint32_t status;
    };
    // The last two rows touch their limits exactly: a base of 6 equals the top's value, and at
    // level 100 the cut is 6, which no value exceeds.
    const Case cases[] = {
        {"no values", {}, 0, 5, 2, 50, 0, 1000},
        {"empty range", y, 4, 2, 3, 50, 0, 1001},
        {"top outside", y, 3, 5, 1, 50, 0, 1003},
        {"level above 100", y, 0, 5, 2, 101, 0, 1004},
        {"level NaN", y, 0, 5, 2, std::nan(""), 0, 1004},
        {"base NaN", y, 0, 5, 2, 50, std::nan(""), 1005},
        {"top not above base", y, 0, 5, 2, 50, 6.0, 1006},
        {"nothing above the cut", y, 0, 5, 2, 100, 0, 1007},
    };
    for (const Case& c : cases)
    {
        int32_t top = c.top;
        SOutputs o;
        EXPECT_EQ(Analyse(c.y, c.left, c.right, top, c.level, o, c.base), c.status) << c.name;
        EXPECT_EQ(o.centroid, c.top) << c.name;
        EXPECT_EQ(o.o1, c.top) << c.name;
        EXPECT_EQ(o.o2, c.top) << c.name;
        // The height is read at the given top even when that lies outside the range: top 1 with
        // range 3 to 5 gives 3. Without values there is nothing to read and the preset stays.
        EXPECT_EQ(o.height, c.y.empty() ? -1.0 : c.y[static_cast<size_t>(c.top)]) << c.name;
        EXPECT_EQ(o.o3, -1.0) << c.name;
        EXPECT_EQ(o.o4, -1.0) << c.name;
    }
    CCentralService service;
    double centroid = -1.0;
    // Without a top there is no index to fall back to, so the centroid keeps its preset value.
    EXPECT_EQ(service.AnalysePeak(y, 0, 5, nullptr, 50, &centroid, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                  true, false, 0.0, nullptr, false, false),
              1002u);
    EXPECT_EQ(centroid, -1.0);
}
