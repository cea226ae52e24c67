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
        {-5.0, 0},   // below every mass
        {99.9, 0},   //
        {500.0, 4},  // above every mass: the last point
        {102.0, 2},  // an exact hit
        {103.0, 2},  // equally near to 102 and 104: the lower index
        {106.0, 3},  // equally near to 104 and 108
        {103.01, 3}, //
        {107.9, 4},  //
        {100.49, 0}, //
        {100.51, 1}, //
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
            const double key =
                k % 10 == 0 ? m[static_cast<size_t>(k) % m.size()] : masses(engine) * 1.1 - 10.0;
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

namespace
{

tagWispPeakPoint Point(double mass, double intensity, uint8_t usable)
{
    tagWispPeakPoint p;
    p.mass = mass;
    p.intensity = intensity;
    p.usable = usable;
    return p;
}

std::vector<uint32_t> CollectByScan(const std::vector<tagWispPeakPoint>& list, double low, double high)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (low <= list[i].mass && list[i].mass <= high)
        {
            out.push_back(static_cast<uint32_t>(i));
        }
    }
    return out;
}

} // namespace

TEST(WispPeakScans, HighestActivePointStartsAtPointZeroWhateverItsFlag)
{
    EXPECT_EQ(FindHighestActivePeakPoint({}), -1);
    // Point 0 the strongest, even when not usable.
    EXPECT_EQ(FindHighestActivePeakPoint({Point(1, 9, 0), Point(2, 5, 1), Point(3, 7, 1)}), 0);
    // No usable point stronger than point 0.
    EXPECT_EQ(FindHighestActivePeakPoint({Point(1, 5, 1), Point(2, 9, 0), Point(3, 5, 1)}), 0);
    // The first of equal maxima; an unusable stronger point is passed.
    EXPECT_EQ(FindHighestActivePeakPoint({Point(1, 1, 1), Point(2, 7, 1), Point(3, 9, 0), Point(4, 7, 1)}),
              1);
    EXPECT_EQ(FindHighestActivePeakPoint({Point(1, 1, 1), Point(2, NAN, 1), Point(3, 2, 1)}), 2);
}

TEST(WispPeakScans, StrongestInRangeTakesUsablePointsInsideTheClosedWindow)
{
    const std::vector<tagWispPeakPoint> list = {Point(100, 5, 1), Point(101, 8, 1), Point(102, 8, 1),
                                                Point(103, 20, 0), Point(104, 3, 1)};
    EXPECT_EQ(FindStrongestPeakInRange(list, 100, 104), 1);  // first of equal maxima
    EXPECT_EQ(FindStrongestPeakInRange(list, 103, 103), -1); // only an unusable point
    EXPECT_EQ(FindStrongestPeakInRange(list, 104, 104), 4);  // bounds included
    EXPECT_EQ(FindStrongestPeakInRange(list, 105, 200), -1);
    EXPECT_EQ(FindStrongestPeakInRange(list, 102, 101), -1);
    EXPECT_EQ(FindStrongestPeakInRange({}, 0, 1), -1);
    // The search starts at -1e20.
    EXPECT_EQ(FindStrongestPeakInRange({Point(1, -1e21, 1)}, 0, 2), -1);
    EXPECT_EQ(FindStrongestPeakInRange({Point(1, -1e19, 1)}, 0, 2), 0);
}

TEST(WispPeakScans, CollectInMassRangeIsTheClosedWindowPointZeroIncluded)
{
    const std::vector<tagWispPeakPoint> list = PointsAt({100.0, 101.0, 102.0, 103.0});
    struct SCase
    {
        double low;
        double high;
        std::vector<uint32_t> expected;
    };
    const SCase cases[] = {
        {100.0, 101.0, {0, 1}}, {99.0, 100.4, {0}}, // only point 0, the nearest to the upper end being point
                                                    // 0
        {99.0, 100.6, {0}},                         // the nearest to the upper end is point 1, above it
        {100.2, 100.8, {}},     {104.0, 110.0, {}}, // above all
        {90.0, 99.0, {}},                           // below all
        {101.5, 103.0, {2, 3}}, {0.0, 1e9, {0, 1, 2, 3}}, {NAN, 102.0, {}},
    };
    for (const SCase& c : cases)
    {
        std::vector<uint32_t> out = {77};
        CollectPeakPointsInMassRange(list, c.low, c.high, out);
        EXPECT_EQ(out, c.expected) << c.low << " " << c.high;
    }
    std::vector<uint32_t> out = {1};
    CollectPeakPointsInMassRange({}, 0.0, 1.0, out);
    EXPECT_TRUE(out.empty());
}

TEST(WispPeakScans, CollectAgreesWithAScanOnRandomSortedLists)
{
    std::mt19937 engine(20148);
    std::uniform_real_distribution<double> masses(100.0, 200.0);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<double> m(static_cast<size_t>(1 + round % 40));
        for (double& v : m)
        {
            v = round % 3 == 0 ? std::round(masses(engine)) : masses(engine);
        }
        std::sort(m.begin(), m.end());
        const std::vector<tagWispPeakPoint> list = PointsAt(m);
        for (int k = 0; k < 20; ++k)
        {
            double a = masses(engine) * 1.2 - 20.0;
            double b = a + masses(engine) / 10.0 - 10.0;
            std::vector<uint32_t> out;
            CollectPeakPointsInMassRange(list, a, b, out);
            EXPECT_EQ(out, CollectByScan(list, a, b)) << round << " " << a << " " << b;
        }
    }
}

TEST(WispPeakScans, SortPutsMassesThatAreNoNumberLast)
{
    std::vector<tagWispPeakPoint> list = {Point(3, 1, 1), Point(NAN, 1, 1), Point(1, 1, 1), Point(2, 1, 1)};
    SortPeakPointsByMass(list);
    EXPECT_EQ(list[0].mass, 1.0);
    EXPECT_EQ(list[1].mass, 2.0);
    EXPECT_EQ(list[2].mass, 3.0);
    EXPECT_TRUE(std::isnan(list[3].mass));
    EXPECT_FALSE(ComparePeakPointMass(list[3], list[3]));
}
