// Charge votes from the other charge states of a species in the peak list:
// consecutive supporting states under intensity conditions, the isotope
// bonuses of the pattern-match worker's form, and the highest charge the
// spectrum can show, written into the limit.
#include "toolbox/annotation/wisp/WispChargeVotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr double kCarrier = 1.0078250321;
constexpr double kTolerance = 0.7;

tagWispPeakPoint Point(double mass, double intensity, double width = 0.1)
{
    tagWispPeakPoint p;
    p.mass = mass;
    p.intensity = intensity;
    p.width = width;
    p.usable = 1;
    return p;
}

// The mass of the species of a charge-1 peak at m0 at charge j.
double AtCharge(double m0, uint32_t j)
{
    return (m0 - kCarrier) / static_cast<double>(j) + kCarrier;
}

std::vector<tagWispPeakPoint> Sorted(std::vector<tagWispPeakPoint> peaks)
{
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.mass < b.mass; });
    return peaks;
}

struct SVote
{
    double score = -1.0;
    uint32_t vote = 0;
    uint32_t limit = 0;
};

SVote Vote(const std::vector<tagWispPeakPoint>& peaks, double mass, uint32_t limit, double highest = 3000.0)
{
    SVote v;
    v.limit = limit;
    VoteCharge(peaks, mass, &v.limit, kCarrier, kTolerance, 100.0, highest, v.score, v.vote);
    return v;
}

} // namespace

TEST(WispChargeVotes, TwoUpwardStatesSmallerThanTheCandidateGiveThreeVotes)
{
    const double m0 = 2000.0;
    const auto peaks = Sorted({Point(m0, 1000.0), Point(AtCharge(m0, 2), 400.0), Point(AtCharge(m0, 3), 200.0)});
    const SVote v = Vote(peaks, m0, 3);
    // votes[1] = (0 x 2 + 1) x 2 + 1 = 3; charges 2 and 3 find nothing
    // (their targets lie at 1333 and 4000 and at 3000 and 1500): charge 1
    // wins with no second.
    EXPECT_EQ(v.vote, 1u);
    EXPECT_EQ(v.score, 3.0);
}

TEST(WispChargeVotes, AMissEndsTheWalkAndTheIntensityConditionsApply)
{
    const double m0 = 2000.0;
    // No peak at charge 2, one at charge 3: the upward walk from z = 1 ends
    // at j = 2.
    const auto gap = Sorted({Point(m0, 1000.0), Point(AtCharge(m0, 3), 200.0), Point(500.0, 1.0)});
    const SVote missed = Vote(gap, m0, 3);
    EXPECT_EQ(missed.score, 0.0);
    EXPECT_EQ(missed.vote, 1u);
    // An upward state that is not smaller (width x intensity) than the
    // candidate does not vote.
    const auto larger = Sorted({Point(m0, 1000.0), Point(AtCharge(m0, 2), 2000.0)});
    EXPECT_EQ(Vote(larger, m0, 2).score, 0.0);
}

TEST(WispChargeVotes, TheLimitBecomesTheHighestChargeTheSpectrumCanShow)
{
    const auto peaks = Sorted({Point(1000.0, 10.0), Point(600.0, 5.0)});
    struct SCase
    {
        const char* name;
        double mass;
        uint32_t limit;
        double highest;
        uint32_t kmax;
    };
    const SCase cases[] = {
        {"no charge tried", 1000.0, 0, 2500.0, 2},
        {"three fit", 1000.0, 2, 3000.0, 3},
        {"highest below the peak", 1000.0, 4, 900.0, 1},
    };
    for (const SCase& c : cases)
    {
        const SVote v = Vote(peaks, c.mass, c.limit, c.highest);
        EXPECT_EQ(v.limit, c.kmax) << c.name;
    }
    // m0 - c of 0 or below would divide by zero or wrap: 1.
    const auto carrierPeak = std::vector<tagWispPeakPoint>{Point(kCarrier, 10.0)};
    EXPECT_EQ(Vote(carrierPeak, kCarrier, 3).limit, 1u);
    const auto belowCarrier = std::vector<tagWispPeakPoint>{Point(0.5, 10.0)};
    EXPECT_EQ(Vote(belowCarrier, 0.5, 3).limit, 1u);
    // No charge tried: score 0, vote 1.
    const SVote none = Vote(peaks, 1000.0, 0);
    EXPECT_EQ(none.score, 0.0);
    EXPECT_EQ(none.vote, 1u);
}

TEST(WispChargeVotes, AnEmptyListGivesNoVoteAndLeavesTheLimit)
{
    const SVote v = Vote({}, 1000.0, 3);
    EXPECT_EQ(v.score, 0.0);
    EXPECT_EQ(v.vote, 1u);
    EXPECT_EQ(v.limit, 3u);
    double best = -1.0, second = -1.0;
    uint32_t bestCharge = 0, secondCharge = 0, limit = 3;
    std::vector<double> scores{7.0};
    ScoreChargeStates({}, 1000.0, &limit, kCarrier, kTolerance, 100.0, 3000.0, best, bestCharge, second,
                      secondCharge, scores);
    EXPECT_EQ(best, 0.0);
    EXPECT_EQ(bestCharge, 1u);
    EXPECT_TRUE(scores.empty());
}

TEST(WispChargeVotes, ChargeStateScoresCountIsotopeNeighboursAndRankTwoCharges)
{
    // A species seen at charge 2 (the candidate, 1000.5) and at charge 1,
    // each with an isotope peak 1/j above it.
    const double neutral = 1999.0;
    const double z2 = neutral / 2.0 + kCarrier;
    const double z1 = neutral + kCarrier;
    const auto peaks = Sorted({Point(z2, 1000.0), Point(z2 + 0.5, 800.0), Point(z1, 300.0), Point(z1 + 1.0, 250.0)});
    double best = 0.0, second = 0.0;
    uint32_t bestCharge = 0, secondCharge = 0, limit = 3;
    std::vector<double> scores;
    ScoreChargeStates(peaks, z2, &limit, kCarrier, kTolerance, 100.0, 2500.0, best, bestCharge, second,
                      secondCharge, scores);
    ASSERT_EQ(scores.size(), 3u);
    // z = 2: the walk down finds the charge-1 state with its isotope peak
    // above (+4): (0 + 4) x 2 + 1 = 9. z = 1 (at 1000.5 as charge 1, the
    // species at 2 would sit at 500.75): nothing.
    EXPECT_EQ(scores[1], 9.0);
    EXPECT_EQ(bestCharge, 2u);
    EXPECT_EQ(best, scores[1]);
    EXPECT_LE(second, best);
    // The spectrum reaches 2500.0: (2500 - c) / (1000.5 - c) truncated.
    EXPECT_EQ(limit, 2u);
}
