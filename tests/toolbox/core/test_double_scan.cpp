// The scan over doubles: the values of the plain loop where the step moves
// the value, the next double where it does not, and never more visits than
// allowed.
#include "toolbox/core/DoubleScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using KORU::QOR::ScanDoubles;

std::vector<double> Scanned(double from, double to, double step, int64_t maxVisits)
{
    std::vector<double> visited;
    ScanDoubles(from, to, step, maxVisits, [&](double x) { visited.push_back(x); });
    return visited;
}

TEST(DoubleScan, VisitsTheValuesOfThePlainLoopWhereTheStepMovesThem)
{
    struct Case
    {
        double from, to, step;
    };
    for (const Case& c : {Case{0.0, 1.0, 0.1}, Case{-3.0, 7.5, 2.5}, Case{1e17, 1e17 + 1e3, 64.0},
                          Case{5.0, 5.0, 1.0}, Case{5.0, 4.0, 1.0}})
    {
        std::vector<double> plain;
        for (double x = c.from; x < c.to; x += c.step)
        {
            plain.push_back(x);
        }
        EXPECT_EQ(Scanned(c.from, c.to, c.step, 1000), plain) << c.from << " " << c.step;
    }
}

TEST(DoubleScan, MovesToTheNextDoubleWhereTheStepNoLongerMovesTheValue)
{
    // A step of 10 at 8.97e210, where doubles lie some 1e195 apart: the
    // plain loop would stand still.
    const double far = 8.968247094525766e210;
    const double farTo = std::nextafter(std::nextafter(std::nextafter(far, INFINITY), INFINITY), INFINITY);
    const std::vector<double> stalled = Scanned(far, farTo, 10.0, 1000);
    ASSERT_EQ(stalled.size(), 3u);
    EXPECT_EQ(stalled[0], far);
    EXPECT_EQ(stalled[1], std::nextafter(far, INFINITY));
    EXPECT_EQ(stalled[2], std::nextafter(stalled[1], INFINITY));

    // A step that is not a positive number moves by one double as well.
    for (const double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        EXPECT_EQ(Scanned(1.0, std::nextafter(std::nextafter(1.0, 2.0), 2.0), step, 1000).size(), 2u) << step;
    }
}

TEST(DoubleScan, StopsAfterTheAllowedVisits)
{
    EXPECT_EQ(Scanned(0.0, 1e6, 1.0, 7).size(), 7u);
    EXPECT_EQ(Scanned(0.0, 1e300, 1e-300, 5).size(), 5u);
    EXPECT_TRUE(Scanned(0.0, 10.0, 1.0, 0).empty());
}

} // namespace
