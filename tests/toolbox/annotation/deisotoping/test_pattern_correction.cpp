#include "toolbox/annotation/deisotoping/PatternCorrection.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace KORU::QOR;

namespace
{

using Correction = CPatternCorrection<double, double>;

std::vector<std::pair<double, uint32_t>> Entries(const CIntensityQueue& queue)
{
    return {queue.GetEntries().begin(), queue.GetEntries().end()};
}

} // namespace

TEST(IntensityQueue, SeedsTheLastOfEqualKeysAndErasesByMassRange)
{
    CIntensityQueue queue;
    queue.Insert(5.0, 0);
    queue.Insert(7.0, 1);
    queue.Insert(7.0, 2);
    EXPECT_EQ(queue.Last().second, 2u);
    queue.EraseLast();
    EXPECT_EQ(queue.Last().second, 1u);
    EXPECT_FALSE(queue.Erase(7.0, 0));
    EXPECT_TRUE(queue.Erase(5.0, 0));
    EXPECT_EQ(queue.Size(), 1u);

    // The mass-range removal agrees with a walk over the whole queue.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> height(0.0, 10.0);
    std::vector<double> masses;
    for (int k = 0; k < 200; ++k)
    {
        masses.push_back(500.0 + 0.05 * k);
    }
    CIntensityQueue fast;
    std::multimap<double, uint32_t> plain;
    for (uint32_t k = 0; k < 200; k += 1 + k % 3)
    {
        const double key = std::floor(height(random));
        fast.Insert(key, k);
        plain.emplace(key, k);
    }
    Correction correction;
    correction.RemoveQueuedPeaks(fast, masses, 503.0, 0.2);
    for (auto it = plain.begin(); it != plain.end();)
    {
        const double m = masses[it->second];
        it = (m >= 502.8 && m <= 503.2) ? plain.erase(it) : std::next(it);
    }
    EXPECT_EQ(Entries(fast), (std::vector<std::pair<double, uint32_t>>(plain.begin(), plain.end())));
}

namespace
{

struct SPeakList
{
    std::vector<double> masses{499.0, 500.0, 501.0, 502.0, 503.0, 510.0};
    std::vector<double> intensities{10.0, 100.0, 50.0, 20.0, 5.0, 8.0};
    std::vector<double> areas{1.0, 10.0, 5.0, 2.0, 0.5, 0.8};
    std::vector<double> sn{2.0, 20.0, 10.0, 4.0, 1.0, 1.6};
};

} // namespace

TEST(CorrectPeakList, LowersMatchedPeaksAndRequeuesOnlyQueuedOnesAboveNoise)
{
    SPeakList list;
    CIntensityQueue queue;
    // Peak 3 is not queued.
    for (uint32_t k : {0u, 1u, 2u, 4u, 5u})
    {
        queue.Insert(list.intensities[k], k);
    }
    queue.Insert(50.0, 5);
    Correction correction;
    // Pattern: 500 (90) lowers peak 1 to 100 - 90 - 7.2 = 2.8; 501 (45)
    // clears peak 2; 502 (15) lowers the unqueued peak 3.
    const std::vector<double> pm{500.01, 501.01, 502.01};
    const std::vector<double> pi{90.0, 45.0, 15.0};
    ASSERT_EQ(correction.CorrectPeakList(&queue, &list.masses, &list.intensities, &list.areas, &list.sn, 0, 5,
                                         1, pm, pi, 0.1, 0.01),
              0);
    EXPECT_NEAR(list.intensities[1], 2.8, 1e-12);
    EXPECT_NEAR(list.sn[1], 20.0 * 2.8 / 100.0, 1e-12);
    EXPECT_NEAR(list.areas[1], 10.0 * 2.8 / 100.0, 1e-12);
    EXPECT_EQ(list.intensities[2], 0.0);
    EXPECT_EQ(list.sn[2], 0.0);
    EXPECT_EQ(list.areas[2], 0.0);
    EXPECT_EQ(list.intensities[3], 0.0);
    // Peak 1 queued again under 2.8 (signal-to-noise 0.56 is not above 1:
    // not queued), peak 2 cleared, peak 3 never queued.
    const auto entries = Entries(queue);
    const std::vector<std::pair<double, uint32_t>> expected{{5.0, 4}, {8.0, 5}, {10.0, 0}, {50.0, 5}};
    EXPECT_EQ(entries, expected);

    // With a weaker pattern the peak keeps signal-to-noise above 1 and is
    // queued again after the entries of equal key.
    SPeakList again;
    CIntensityQueue q2;
    q2.Insert(100.0, 1);
    q2.Insert(40.0, 0);
    const std::vector<double> small{50.0};
    correction.CorrectPeakList(&q2, &again.masses, &again.intensities, nullptr, &again.sn, 0, 5, 1, {500.0},
                               small, 0.1, 0.0);
    EXPECT_EQ(again.intensities[1], 46.0);
    EXPECT_EQ(Entries(q2), (std::vector<std::pair<double, uint32_t>>{{40.0, 0}, {46.0, 1}}));
}

TEST(CorrectPeakList, TwoPatternPeaksNearOnePeakTakeItOnlyOnce)
{
    SPeakList list;
    Correction correction;
    // Both pattern peaks lie nearest to 500; the scan has moved past it for
    // the second, which takes 501 instead (within w = 0.95).
    correction.CorrectPeakList(nullptr, &list.masses, &list.intensities, nullptr, nullptr, 0, 5, 1,
                               {500.0, 500.1}, {10.0, 10.0}, 0.95, 0.0);
    EXPECT_NEAR(list.intensities[1], 100.0 - 10.0 - 0.8, 1e-12);
    EXPECT_NEAR(list.intensities[2], 50.0 - 10.0 - 0.8, 1e-12);
}

TEST(CorrectPeakList, AbsentOrInconsistentListsChangeNothing)
{
    SPeakList list;
    const SPeakList before;
    Correction correction;
    EXPECT_EQ(correction.CorrectPeakList(nullptr, &list.masses, nullptr, nullptr, nullptr, 0, 5, 1, {500.0},
                                         {1.0}, 0.1, 0.0),
              3);
    EXPECT_EQ(correction.CorrectPeakList(nullptr, nullptr, &list.intensities, nullptr, nullptr, 0, 5, 1,
                                         {500.0}, {1.0}, 0.1, 0.0),
              2);
    EXPECT_EQ(correction.CorrectPeakList(nullptr, &list.masses, &list.intensities, nullptr, nullptr, 0, 9, 1,
                                         {500.0}, {1.0}, 0.1, 0.0),
              4);
    EXPECT_EQ(correction.CorrectPeakList(nullptr, &list.masses, &list.intensities, nullptr, nullptr, 0, 5, 7,
                                         {500.0}, {1.0}, 0.1, 0.0),
              4);
    EXPECT_EQ(correction.CorrectPeakList(nullptr, &list.masses, &list.intensities, nullptr, nullptr, 0, 5, 1,
                                         {500.0}, {1.0, 2.0}, 0.1, 0.0),
              4);
    EXPECT_EQ(list.intensities, before.intensities);
}

namespace
{

// A profile over mass 100 + 0.05 index.
struct SProfile
{
    CCalibrator calibrator{CLinearCalibrationConstants(100.0, 0.05)};
    std::vector<double> y;
};

} // namespace

TEST(CorrectProfile, ScalesThePeakDownBothFlanksToTheFirstRise)
{
    SProfile p;
    //            0    1    2    3    4     5     6    7    8    9   10
    p.y = {1.0, 2.0, 5.0, 3.0, 50.0, 100.0, 60.0, 20.0, 30.0, 4.0, 1.0};
    // Mass 100.25 is index 5: height 100, pattern 40: f = 0.4. k0 = 5,
    // k1 = 6 (x lands exactly on 5).
    Correction correction;
    ASSERT_NEAR(p.calibrator.MassToDIndex(100.25), 5.0, 1e-9);
    correction.CorrectProfile(p.y.data(), 11, 0, 10, p.calibrator, {100.25}, {40.0}, 0);
    const double f = 0.4;
    EXPECT_NEAR(p.y[5], 100.0 * (1 - f), 1e-9);
    EXPECT_NEAR(p.y[4], 50.0 * (1 - f), 1e-9);
    // Left flank stops at the rise from 3.0 to 5.0 (index 2 keeps 5.0).
    EXPECT_NEAR(p.y[3], 3.0 * (1 - f), 1e-9);
    EXPECT_EQ(p.y[2], 5.0);
    EXPECT_NEAR(p.y[6], 60.0 * (1 - f), 1e-9);
    EXPECT_NEAR(p.y[7], 20.0 * (1 - f), 1e-9);
    EXPECT_EQ(p.y[8], 30.0);
}

TEST(CorrectProfile, SkipsEdgesNonNumbersAndFlaggedCalls)
{
    SProfile p;
    p.y = {1.0, 2.0, 5.0, 8.0, 5.0, 2.0, 1.0};
    const std::vector<double> before = p.y;
    Correction correction;
    // Index 0 (k0 <= first), index 6 (k1 >= last), far outside, NaN and
    // beyond the 32-bit range; a flagged call; a pattern above the profile
    // height clears the peak only when unflagged.
    correction.CorrectProfile(p.y.data(), 7, 0, 6, p.calibrator,
                              {100.0, 100.3, 1e12, std::nan(""), 100.0 + 0.05 * 3e9},
                              {5.0, 5.0, 5.0, 5.0, 5.0}, 0);
    EXPECT_EQ(p.y, before);
    correction.CorrectProfile(p.y.data(), 7, 0, 6, p.calibrator, {100.15}, {5.0}, 1);
    EXPECT_EQ(p.y, before);
    correction.CorrectProfile(p.y.data(), 7, 0, 6, p.calibrator, {100.15}, {50.0}, 0);
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0}));
}
