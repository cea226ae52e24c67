/*
 * Estimates a peak's charge by assuming each charge in turn and counting the neighbouring charge
 * states that the peak list then shows. Both public functions snap the given mass to the nearest
 * listed peak, let CollectVotes fill one count per assumed charge, and rank the counts. They
 * differ in the test a neighbour must pass and in how much it adds, which they hand to
 * CollectVotes as callables. The limit is input and output at once: it bounds the assumed charges
 * on entry and is overwritten last.
 */
#include "toolbox/annotation/wisp/WispChargeVotes.h"

#include "toolbox/annotation/wisp/WispPeakLookup.h"
#include "toolbox/core/NumericCast.h"

#include <cmath>
#include <cstddef>

namespace KORU::QOR
{

namespace
{

// The highest charge the spectrum can show for the peak: (hi - c) / M
// truncated, at least 1. M = m0 - c of 0 or below, or a quotient that is
// not finite, gives 1 instead of a division by zero or a wrapped
// conversion.
uint32_t HighestCharge(double highest, double carrier, double m)
{
    // Written as a negation so that NaN also gives 1.
    if (!(m > 0.0))
    {
        return 1;
    }
    // With highest 2000, carrier 1 and m 500 the quotient is 3.998, which gives charge 3.
    const double q = (highest - carrier) / m;
    if (!std::isfinite(q))
    {
        return 1;
    }
    const uint32_t k = TruncateToUInt32(q);
    return k < 1 ? 1 : k;
}

// Walks the charges j above and below z for each assumed charge z and fills
// votes[z] (1-based); the test decides whether the peak q found near the
// target supports z, the update grows the count.
template <class Test, class Update>
void CollectVotes(const std::vector<tagWispPeakPoint>& peaks, uint32_t limit, double m, double carrier,
                  std::vector<double>& votes, Test test, Update update)
{
    for (uint32_t z = 1; z <= limit; ++z)
    {
        // This product stays fixed while j varies. For m 500, carrier 1 and z 2 it is 1000, so the
        // neighbours are expected at 334.33 for j 3 and at 1001 for j 1.
        const double a = static_cast<double>(z) * m;
        for (uint32_t j = z + 1; j <= limit; ++j)
        {
            const double target = a / static_cast<double>(j) + carrier;
            const auto& q = peaks[static_cast<size_t>(FindNearestPeak(peaks, target))];
            if (!test(q, target, true))
            {
                // The first missing neighbour ends the walk, so only an unbroken run next to z
                // counts; the other direction is still walked.
                break;
            }
            update(votes[z], q, j);
        }
        // For z 1 this starts at 0 and doesn't run. The unsigned j stops at 0 and so never wraps.
        for (uint32_t j = z - 1; j >= 1; --j)
        {
            const double target = a / static_cast<double>(j) + carrier;
            const auto& q = peaks[static_cast<size_t>(FindNearestPeak(peaks, target))];
            if (!test(q, target, false))
            {
                break;
            }
            update(votes[z], q, j);
        }
    }
}

} // namespace

void VoteCharge(const std::vector<tagWispPeakPoint>& peaks, double mass, uint32_t* limit, double carrier,
                double tolerance, double /*lowest*/, double highest, double& score, uint32_t& vote)
{
    score = 0.0;
    vote = 1;
    // CollectVotes indexes the list with every lookup, so an empty list must leave here. The limit
    // then keeps its value.
    if (peaks.empty() || limit == nullptr)
    {
        return;
    }
    const tagWispPeakPoint& p0 = peaks[static_cast<size_t>(FindNearestPeak(peaks, mass))];
    const double m = p0.mass - carrier;
    const uint32_t kmax = HighestCharge(highest, carrier, m);
    // The walk uses the caller's limit; kmax is only reported and doesn't shorten it.
    const uint32_t z = *limit;
    std::vector<double> votes(static_cast<size_t>(z) + 1, 0.0);
    // A neighbour of higher charge must have a smaller width times intensity than the peak itself,
    // and one of lower charge more than 0.3 of its intensity. Each support turns v into 2v + 1, so
    // one, two and three supports give 1, 3 and 7, with both directions feeding the same count.
    CollectVotes(
        peaks, z, m, carrier, votes,
        [&](const tagWispPeakPoint& q, double target, bool upward)
        {
            if (!(std::fabs(q.mass - target) < tolerance))
            {
                return false;
            }
            return upward ? p0.width * p0.intensity > q.width * q.intensity : q.intensity > 0.3 * p0.intensity;
        },
        [](double& v, const tagWispPeakPoint&, uint32_t) { v = v * 2.0 + 1.0; });
    double best = 0.0;
    double second = 0.0;
    for (uint32_t k = 1; k <= z; ++k)
    {
        // A count of 3 at charge 2 followed by 7 at charge 3 gives vote 3 and score 7 - 1.5 = 5.5.
        // Two equal counts of 3 leave a score of only 1.5.
        if (votes[k] >= best && votes[k] > 0.0)
        {
            second = best;
            best = votes[k];
            vote = k;
        }
    }
    score = best - 0.5 * second;
    *limit = kmax;
}

void ScoreChargeStates(const std::vector<tagWispPeakPoint>& peaks, double mass, uint32_t* limit, double carrier,
                       double tolerance, double /*lowest*/, double highest, double& bestScore, uint32_t& bestCharge,
                       double& secondScore, uint32_t& secondCharge, std::vector<double>& scores)
{
    bestScore = 0.0;
    bestCharge = 1;
    secondScore = 0.0;
    secondCharge = 1;
    if (peaks.empty() || limit == nullptr)
    {
        scores.clear();
        return;
    }
    const tagWispPeakPoint& p0 = peaks[static_cast<size_t>(FindNearestPeak(peaks, mass))];
    const double m = p0.mass - carrier;
    const uint32_t kmax = HighestCharge(highest, carrier, m);
    const uint32_t z = *limit;
    std::vector<double> votes(static_cast<size_t>(z) + 1, 0.0);
    // Position alone decides support here. The isotope bonus is added before the doubling, so a
    // first support with peaks on both sides gives (0 + 8) * 2 + 1 = 17, against 1 without any.
    CollectVotes(
        peaks, z, m, carrier, votes,
        [&](const tagWispPeakPoint& q, double target, bool) { return std::fabs(q.mass - target) < tolerance; },
        [&peaks](double& v, const tagWispPeakPoint& q, uint32_t j)
        {
            // An isotope peak 1/j above or below the supporting peak.
            const double step = 1.0 / static_cast<double>(j);
            for (const double side : {step, -step})
            {
                const auto& r = peaks[static_cast<size_t>(FindNearestPeak(peaks, q.mass + side))];
                if (std::fabs(std::fabs(q.mass - r.mass) - step) < 0.1)
                {
                    v += 4.0;
                }
            }
            v = v * 2.0 + 1.0;
        });
    for (uint32_t k = 1; k <= z; ++k)
    {
        if (votes[k] >= bestScore && votes[k] > 0.0)
        {
            secondScore = bestScore;
            secondCharge = bestCharge;
            bestScore = votes[k];
            bestCharge = k;
        }
        else if (votes[k] >= secondScore && votes[k] > 0.0)
        {
            // Catches a runner-up that comes after the best. Counts 3, 7, 5 first leave 3 as
            // second, then replace it by 5 at charge 3.
            secondScore = votes[k];
            secondCharge = k;
        }
    }
    // Entry 0 of votes is unused and dropped, so scores[i] belongs to charge i + 1.
    scores.assign(votes.begin() + 1, votes.end());
    *limit = kmax;
}

} // namespace KORU::QOR
