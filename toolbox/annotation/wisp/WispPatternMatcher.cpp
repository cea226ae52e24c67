#include "toolbox/annotation/wisp/WispPatternMatcher.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace KORU::QOR
{

void CWispPatternMatcher::ScorePatternAssignment(const std::vector<double>& theoMasses,
                                                 const std::vector<double>& theoIntensities,
                                                 const std::vector<double>& obsMasses,
                                                 const std::vector<double>& obsIntensities,
                                                 const std::vector<uint32_t>& assignment, double sigma,
                                                 double& massScore, double& intensityScore, double& massOffset,
                                                 double& penalty, bool /*unused*/) const
{
    penalty = 1.0;
    massOffset = 0.0;
    const size_t n = std::min(theoMasses.size(), theoIntensities.size());
    const size_t observed = std::min(obsMasses.size(), obsIntensities.size());
    // The observed index of theoretical peak i, or kUnassigned.
    const auto matched = [&](size_t i) -> uint32_t
    {
        if (i >= assignment.size() || assignment[i] == kUnassigned || assignment[i] >= observed)
        {
            return kUnassigned;
        }
        return assignment[i];
    };

    size_t m = 0;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        d += theoIntensities[i];
        const uint32_t j = matched(i);
        if (j == kUnassigned)
        {
            continue;
        }
        ++m;
        massOffset += obsMasses[j] - theoMasses[i];
        if (theoIntensities[i] != 0.0)
        {
            a += theoIntensities[i] * obsIntensities[j];
            b += theoIntensities[i] * theoIntensities[i];
            c += theoIntensities[i];
        }
    }
    if (m == 0)
    {
        massScore = 0.0;
        intensityScore = 0.0;
        massOffset = 0.0;
        return;
    }
    massOffset /= static_cast<double>(m);
    const double scale = a / b;
    const double exponent = -0.5 / (sigma * sigma);
    massScore = 1.0;
    intensityScore = std::pow(c / d, 4.0);
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t j = matched(i);
        if (j == kUnassigned)
        {
            continue;
        }
        const double delta = obsMasses[j] - theoMasses[i] - massOffset;
        massScore *= std::exp(exponent * delta * delta) * kMassFactor;
        const double ratio = obsIntensities[j] / (scale * theoIntensities[i]);
        if (std::fabs(ratio) > 1.0)
        {
            intensityScore /= ratio * ratio;
        }
        else
        {
            intensityScore *= ratio * ratio;
        }
    }
    if (massScore == 0.0 && intensityScore == 0.0)
    {
        return;
    }
    if (m == 1)
    {
        massScore = std::min(massScore, 1.0);
    }
    else
    {
        massScore *= std::pow(2.5, static_cast<double>(m - 1));
    }
    // Gaps between consecutive matches, in signed 64 bits so that an
    // assignment that does not rise (a caller's own) gives no wrapped power.
    int64_t previousObserved = -1;
    int64_t previousTheory = -1;
    int64_t firstTheory = -1;
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t j = matched(i);
        if (j == kUnassigned)
        {
            continue;
        }
        const int64_t o = j;
        const int64_t p = static_cast<int64_t>(i);
        if (firstTheory < 0)
        {
            firstTheory = p;
        }
        else
        {
            const int64_t skipped = o - previousObserved;
            if (skipped != 1)
            {
                massScore *= std::pow(0.5, static_cast<double>(skipped));
                penalty *= std::pow(2.0, static_cast<double>(skipped - 1));
            }
            if (p - previousTheory != 1)
            {
                massScore *= 0.5;
                penalty *= 3.0;
            }
        }
        previousObserved = o;
        previousTheory = p;
    }
    if (firstTheory != 0 && theoIntensities[0] > 0.2)
    {
        massScore *= 0.5;
        penalty *= -1.0;
    }
}

namespace
{

// The depth-first walk over the candidate lists in lexicographic order
// (unassigned first, then the candidates by ascending observed index, each
// above every index chosen before it), which visits the rising assignments
// in the order the enumeration defines. A branch is left out only when no
// assignment in it can reach the best product so far: its bound takes the
// spread of the offsets chosen so far (the spread of all offsets about
// their mean is never smaller), the gap factors already certain, the
// largest bonus the remaining peaks could add and the largest matched
// share of the pattern, so the kept assignment is the one the full
// enumeration keeps.
struct SSearch
{
    SSearch(const CWispPatternMatcher& m, const std::vector<double>& theoMasses,
            const std::vector<double>& theoIntensities, const std::vector<double>& obsMasses,
            const std::vector<double>& obsIntensities, double width)
        : matcher(m), tm(theoMasses), ti(theoIntensities), om(obsMasses), oi(obsIntensities), sigma(width)
    {
    }

    const CWispPatternMatcher& matcher;
    const std::vector<double>& tm;
    const std::vector<double>& ti;
    const std::vector<double>& om;
    const std::vector<double>& oi;
    double sigma;

    size_t n = 0;
    std::vector<size_t> listStart;
    std::vector<uint32_t> candidates;
    size_t strongestTheory = 0;
    uint32_t strongestObserved = 0;

    // The largest candidate index of each list (-1 for none), the sum of
    // the theoretical intensities from each peak on, and their total.
    std::vector<int64_t> largestCandidate;
    std::vector<double> remainingIntensity;
    double totalIntensity = 0.0;
    double exponent = 0.0;
    bool bounded = false;

    std::vector<uint32_t> trial;
    std::vector<uint32_t> best;
    bool singleScored = false;
    double bestProduct = 0.0;
    double bestMass = 0.0;
    double bestIntensity = 0.0;
    double bestOffset = 0.0;
    double bestPenalty = 0.0;

    // What the assignment of peaks 0..i-1 fixes.
    struct SPrefix
    {
        size_t matched = 0;
        double meanOffset = 0.0;
        double spread = 0.0; // sum of squared offset deviations
        double gaps = 1.0;
        int64_t lastObserved = -1;
        int64_t lastTheory = -1;
        double matchedIntensity = 0.0;
    };

    void Prepare()
    {
        largestCandidate.assign(n, -1);
        remainingIntensity.assign(n + 1, 0.0);
        bounded = sigma > 0.0 && std::isfinite(sigma);
        for (size_t i = n; i > 0; --i)
        {
            const size_t k = i - 1;
            if (listStart[k + 1] - listStart[k] > 1)
            {
                largestCandidate[k] = candidates[listStart[k + 1] - 1];
            }
            const double t = ti[k];
            bounded = bounded && std::isfinite(t) && t >= 0.0;
            remainingIntensity[k] = remainingIntensity[k + 1] + (t != 0.0 ? t : 0.0);
            totalIntensity += t;
        }
        bounded = bounded && totalIntensity > 0.0;
        exponent = -0.5 / (sigma * sigma);
        trial.assign(n, CWispPatternMatcher::kUnassigned);
    }

    void Evaluate(size_t matched)
    {
        if (matched == 1)
        {
            // Every assignment of one peak scores as the same pairing, so
            // only the first of them in visiting order can be kept.
            if (singleScored)
            {
                return;
            }
            singleScored = true;
            std::vector<uint32_t> single(n, CWispPatternMatcher::kUnassigned);
            single[strongestTheory] = strongestObserved;
            Score(single);
            return;
        }
        Score(trial);
    }

    void Score(const std::vector<uint32_t>& a)
    {
        double ms = 0.0;
        double is = 0.0;
        double offset = 0.0;
        double factor = 1.0;
        matcher.ScorePatternAssignment(tm, ti, om, oi, a, sigma, ms, is, offset, factor);
        const double product = ms * is;
        if (product > bestProduct)
        {
            bestProduct = product;
            bestMass = ms;
            bestIntensity = is;
            best = a;
            bestPenalty = factor;
            bestOffset = offset;
        }
    }

    // True when no assignment of two or more peaks that extends the prefix
    // (peaks 0..i-1 decided, the largest chosen index "highest") can score
    // above the best product.
    bool CannotImprove(size_t i, int64_t highest, const SPrefix& p) const
    {
        if (!bounded || !singleScored || !(bestProduct > 0.0))
        {
            return false;
        }
        size_t reachable = p.matched;
        for (size_t k = i; k < n; ++k)
        {
            reachable += largestCandidate[k] > highest ? 1u : 0u;
        }
        if (reachable < 2)
        {
            return true;
        }
        double bound = std::exp(exponent * p.spread) * p.gaps;
        if (i > 0 && trial[0] == CWispPatternMatcher::kUnassigned && ti[0] > 0.2)
        {
            bound *= 0.5;
        }
        bound *= std::pow(CWispPatternMatcher::kMassFactor, static_cast<double>(reachable)) *
                 std::pow(2.5, static_cast<double>(reachable - 1));
        const double share = std::min(1.0, (p.matchedIntensity + remainingIntensity[i]) / totalIntensity);
        bound *= std::pow(share, 4.0);
        // A margin for the rounding of the two products' orders.
        return bound * (1.0 + 1e-9) < bestProduct;
    }

    void Visit(size_t i, int64_t highest, const SPrefix& p)
    {
        if (i == n)
        {
            if (p.matched > 0)
            {
                Evaluate(p.matched);
            }
            return;
        }
        if (CannotImprove(i, highest, p))
        {
            return;
        }
        Visit(i + 1, highest, p);
        const uint32_t* list = candidates.data() + listStart[i];
        const size_t size = listStart[i + 1] - listStart[i];
        for (size_t c = 1; c < size; ++c)
        {
            const uint32_t j = list[c];
            if (static_cast<int64_t>(j) <= highest)
            {
                continue;
            }
            SPrefix q = p;
            const double x = om[j] - tm[i];
            ++q.matched;
            const double delta = x - q.meanOffset;
            q.meanOffset += delta / static_cast<double>(q.matched);
            q.spread += delta * (x - q.meanOffset);
            if (p.matched > 0)
            {
                const int64_t skipped = static_cast<int64_t>(j) - p.lastObserved;
                if (skipped != 1)
                {
                    q.gaps *= std::pow(0.5, static_cast<double>(skipped));
                }
                if (static_cast<int64_t>(i) - p.lastTheory != 1)
                {
                    q.gaps *= 0.5;
                }
            }
            q.lastObserved = j;
            q.lastTheory = static_cast<int64_t>(i);
            if (ti[i] != 0.0)
            {
                q.matchedIntensity += ti[i];
            }
            trial[i] = j;
            Visit(i + 1, static_cast<int64_t>(j), q);
            trial[i] = CWispPatternMatcher::kUnassigned;
        }
    }
};

} // namespace

void CWispPatternMatcher::MatchPatternToPeaks(const std::vector<double>& theoMasses,
                                              const std::vector<double>& theoIntensities,
                                              const std::vector<double>& obsMasses,
                                              const std::vector<double>& obsIntensities, uint32_t first,
                                              uint32_t last, double sigma, double window,
                                              std::vector<uint32_t>& assignment, double& matchScore,
                                              double& massScore, double& intensityScore, double& massOffset,
                                              double& penalty, bool /*unused*/) const
{
    matchScore = 0.0;
    massScore = 0.0;
    intensityScore = 0.0;
    penalty = 0.0;
    const size_t n = theoMasses.size();
    if (n != theoIntensities.size() || n == 0 || first > last)
    {
        return;
    }
    // The caller promises a range inside the observed vectors; a range past
    // them is cut to what they hold rather than read outside.
    const size_t observed = std::min(obsMasses.size(), obsIntensities.size());
    if (first >= observed)
    {
        return;
    }
    last = static_cast<uint32_t>(std::min<size_t>(last, observed - 1));

    // Candidate lists: entry 0 stands for "unassigned", then the observed
    // indexes within the window in ascending order. All lists share one
    // buffer; every buffer of the search is made once per call.
    std::vector<size_t> listStart(n + 1, 0);
    std::vector<uint32_t> candidates;
    for (size_t i = 0; i < n; ++i)
    {
        listStart[i] = candidates.size();
        candidates.push_back(kUnassigned);
        for (uint32_t j = first; j <= last; ++j)
        {
            if (std::fabs(obsMasses[j] - theoMasses[i]) < window)
            {
                candidates.push_back(j);
            }
            if (j == last)
            {
                break;
            }
        }
    }
    listStart[n] = candidates.size();

    // The strongest theoretical and observed peaks, for assignments of one.
    size_t strongestTheory = 0;
    double best = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        if (theoIntensities[i] > best)
        {
            best = theoIntensities[i];
            strongestTheory = i;
        }
    }
    uint32_t strongestObserved = 0;
    best = 0.0;
    for (uint32_t j = first; j <= last; ++j)
    {
        if (obsIntensities[j] > best)
        {
            best = obsIntensities[j];
            strongestObserved = j;
        }
        if (j == last)
        {
            break;
        }
    }

    SSearch search(*this, theoMasses, theoIntensities, obsMasses, obsIntensities, sigma);
    search.n = n;
    search.listStart = std::move(listStart);
    search.candidates = std::move(candidates);
    search.strongestTheory = strongestTheory;
    search.strongestObserved = strongestObserved;
    search.Prepare();
    search.Visit(0, -1, SSearch::SPrefix{});
    if (search.bestProduct > 0.0)
    {
        matchScore = search.bestProduct;
        massScore = search.bestMass;
        intensityScore = search.bestIntensity;
        assignment = search.best;
        penalty = search.bestPenalty;
        massOffset = search.bestOffset;
    }
}

} // namespace KORU::QOR
