// The look-ups in the mass-sorted peak-point lists of the WISP workspace,
// against brute-force scans on random lists and on the cases that matter:
// masses below and above every point, exact hits, ties, one point, none.
#include "toolbox/annotation/wisp/WispPeakLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

std::vector<tagWispPeakPoint> PointsAt(const std::vector<double>& masses)
{
    std::vector<tagWispPeakPoint> list;
    for (const double m : masses)
    {
        tagWispPeakPoint p;
        p.mass = m;
        p.intensity = 1.0;
        p.usable = 1;
        list.push_back(p);
    }
    return list;
}

// The lowest index among the points nearest to the mass.
int32_t NearestByScan(const std::vector<tagWispPeakPoint>& list, double mass)
{
    int32_t best = -1;
    double distance = INFINITY;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const double d = std::fabs(list[i].mass - mass);
        if (d < distance)
        {
            distance = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

} // namespace

TEST(WispNearestPeak, TheCasesOfTheLookUp)
{
    const std::vector<tagWispPeakPoint> list = PointsAt({100.0, 101.0, 102.0, 104.0, 108.0});
    struct SCase
    {
        double mass;
        int32_t expected;
    };
    const SCase cases[] = {
        {-5.0, 0},    // below every mass
        {99.9, 0},    //
        {500.0, 4},   // above every mass: the last point
        {102.0, 2},   // an exact hit
        {103.0, 2},   // equally near to 102 and 104: the lower index
        {106.0, 3},   // equally near to 104 and 108
        {103.01, 3},  //
        {107.9, 4},   //
        {100.49, 0},  //
        {100.51, 1},  //
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(FindNearestPeak(list, c.mass), c.expected) << c.mass;
    }
    EXPECT_EQ(FindNearestPeak({}, 100.0), -1);
    EXPECT_EQ(FindNearestPeak(PointsAt({100.0}), 1e9), 0);
    EXPECT_EQ(FindNearestPeak(PointsAt({100.0}), NAN), 0);
    // Two points of one mass: the lower index where the refinement sees both.
    EXPECT_EQ(FindNearestPeak(PointsAt({100.0, 101.0, 101.0, 103.0}), 101.0), 1);
}

TEST(WispNearestPeak, AgreesWithAScanOnRandomSortedLists)
{
    std::mt19937 engine(20129);
    std::uniform_real_distribution<double> masses(100.0, 200.0);
    std::uniform_int_distribution<int> sizes(1, 60);
    for (int round = 0; round < 400; ++round)
    {
        std::vector<double> m(static_cast<size_t>(sizes(engine)));
        for (double& v : m)
        {
            // Every fourth list repeats masses on a coarse grid.
            v = round % 4 == 0 ? std::round(masses(engine) / 10.0) * 10.0 : masses(engine);
        }
        std::sort(m.begin(), m.end());
        const std::vector<tagWispPeakPoint> list = PointsAt(m);
        for (int k = 0; k < 40; ++k)
        {
            const double key = k % 10 == 0 ? m[static_cast<size_t>(k) % m.size()] : masses(engine) * 1.1 - 10.0;
            const int32_t found = FindNearestPeak(list, key);
            const int32_t scan = NearestByScan(list, key);
            ASSERT_GE(found, 0);
            ASSERT_LT(found, static_cast<int32_t>(list.size()));
            // Any point at the nearest distance; the scan's own index
            // where the masses are distinct.
            EXPECT_EQ(std::fabs(list[static_cast<size_t>(found)].mass - key),
                      std::fabs(list[static_cast<size_t>(scan)].mass - key))
                << round << " " << key;
            if (round % 4 != 0)
            {
                EXPECT_EQ(found, scan) << round << " " << key;
            }
        }
    }
}
