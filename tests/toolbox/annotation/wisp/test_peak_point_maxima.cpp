// The maximum structure of the candidate choice gives exactly what the
// plain scans give, on random mass-sorted lists under random changes of
// intensities and usable flags.
#include "toolbox/annotation/wisp/WispPeakLookup.h"
#include "toolbox/annotation/wisp/WispPeakPointMaxima.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;

// Runs CWispPeakPointMaxima beside the plain scans and demands the same index from both after each
// change. Build takes the mass-sorted list once; after that a changed point must be reported
// through Update before the next query, as the structure keeps its own view of the maxima. Masses
// stay fixed after Build, and only intensities and usable flags change. The end covers NaN bounds
// and the empty list, which give -1.
TEST(WispPeakPointMaxima, AgreesWithTheScansUnderRandomChanges)
{
    std::mt19937 engine(31);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int round = 0; round < 60; ++round)
    {
        // The sizes run from 1 (round 0) to 130 (round 37: 259 % 130 = 129), so both tiny lists
        // and sizes next to a power of two occur.
        const size_t n = 1 + static_cast<size_t>(round * 7 % 130);
        std::vector<tagWispPeakPoint> list(n);
        std::vector<double> masses(n);
        for (double& m : masses)
        {
            m = 100.0 + 50.0 * uniform(engine);
        }
        std::sort(masses.begin(), masses.end());
        for (size_t i = 0; i < n; ++i)
        {
            list[i].mass = masses[i];
            // Coarse intensities, so that equal maxima are common.
            list[i].intensity = std::round(uniform(engine) * 8.0) - 2.0;
            list[i].usable = uniform(engine) < 0.8 ? 1 : 0;
        }
        CWispPeakPointMaxima maxima;
        maxima.Build(list);
        for (int step = 0; step < 200; ++step)
        {
            // The remainder guards against a product that rounds up to n.
            const auto i = static_cast<size_t>(uniform(engine) * static_cast<double>(n)) % n;
            const double r = uniform(engine);
            if (r < 0.1)
            {
                list[i].usable = list[i].usable != 0 ? 0 : 1;
            }
            else if (r < 0.15)
            {
                list[i].intensity = NAN;
            }
            else if (r < 0.2)
            {
                // This value lies below the -1e20 at which the range scan starts, so a usable
                // point can still be no result.
                list[i].intensity = -1e21;
            }
            else
            {
                list[i].intensity = std::round(uniform(engine) * 8.0) - 2.0;
            }
            maxima.Update(i, list[i]);
            ASSERT_EQ(maxima.Highest(list), FindHighestActivePeakPoint(list)) << round << " " << step;
            const double low = 95.0 + 60.0 * uniform(engine);
            // The width runs from -5 to 25, so about one window in six is reversed and must give
            // -1.
            const double high = low + 30.0 * uniform(engine) - 5.0;
            ASSERT_EQ(maxima.StrongestInRange(list, low, high), FindStrongestPeakInRange(list, low, high))
                << round << " " << step << " " << low << " " << high;
            // A window that lands on point masses exactly.
            const double at = list[i].mass;
            ASSERT_EQ(maxima.StrongestInRange(list, at, at), FindStrongestPeakInRange(list, at, at));
        }
    }
    std::vector<tagWispPeakPoint> two(2);
    two[0].mass = 1.0;
    two[0].usable = 1;
    two[1].mass = 2.0;
    two[1].usable = 1;
    CWispPeakPointMaxima maxima;
    maxima.Build(two);
    // No mass compares as inside a window with a NaN bound, so neither end may be treated as open.
    EXPECT_EQ(maxima.StrongestInRange(two, NAN, 3.0), -1);
    EXPECT_EQ(maxima.StrongestInRange(two, 0.0, NAN), -1);
    CWispPeakPointMaxima empty;
    empty.Build({});
    EXPECT_EQ(empty.Highest({}), -1);
    EXPECT_EQ(empty.StrongestInRange({}, 0.0, 1.0), -1);
}
