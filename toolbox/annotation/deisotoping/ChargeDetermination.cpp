/*
 * Turns the peaks of a mass window into a ranked list of charges. ScoreChargeGrid first fills a
 * grid of trial charges with the product of two scores, one from pairwise peak distances and one
 * from the phases of the masses. DetermineCharge then takes the maxima of that curve, lets
 * EvaluateChargeCandidate look for an isotope chain for each surviving one, and reads the same
 * curve again through InterpolateGrid when it ranks. The work lists and the chain are members that
 * calls overwrite, so one object must not serve two threads at once, and Chain() shows only the
 * last candidate evaluated.
 */
#include "toolbox/annotation/deisotoping/ChargeDetermination.h"

#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/OrderStatistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{

// The two scoring passes share `scores`: the correlation pass overwrites it and the periodicity
// pass multiplies into it, so their order is fixed. For a largest charge of 2 the grid has 7
// entries, from 1/3 to 7/3, which leaves a neighbour above charge 2 for the maximum search.
template <class TMass, class TIntensity>
int CChargeDetermination<TMass, TIntensity>::ScoreChargeGrid(const std::vector<TMass>& masses,
                                                             const std::vector<TIntensity>& intensities,
                                                             uint32_t first, uint32_t last, double w,
                                                             uint32_t maxCharge, std::vector<double>& grid,
                                                             std::vector<double>& scores, uint32_t capacity,
                                                             uint32_t& count)
{
    // Formed in 64 bits: a largest charge near 2^32 / 3 must not wrap into
    // a small grid.
    const uint64_t n = 3 * static_cast<uint64_t>(maxCharge) + 1;
    const uint64_t usable = std::min<uint64_t>({capacity, grid.size(), scores.size()});
    // Checked before anything is written, so a refused call leaves the grid, the scores and
    // `count` as they were.
    if (usable < n)
    {
        return 9;
    }
    const uint32_t size = static_cast<uint32_t>(n);
    count = size;
    for (uint32_t k = 0; k < size; ++k)
    {
        // Starting at 1/3 rather than 0 keeps the division by the grid value in the correlation
        // pass defined. The equal steps matter too: InterpolateGrid derives its index from the
        // first two entries alone.
        grid[k] = k * 0.3333333333333333 + 0.3333333333333333;
    }
    const int result = ScoreSpacingCorrelation(masses, intensities, first, last, w, grid, scores, size);
    if (result != 0)
    {
        return result;
    }
    return ScoreSpacingPeriodicity(masses, intensities, first, last, grid, scores, size, true);
}

// A pair adds most where its mass difference equals the spacing divided by the trial charge. With
// peaks at 500.0 and 500.5 and trial charge 2, the shift is 1.0023 / 2 = 0.50115, so the pair
// misses by only 0.00115 and its term is near the maximum; at trial charge 1 it misses by about
// 0.5 and hardly counts.
template <class TMass, class TIntensity>
int CChargeDetermination<TMass, TIntensity>::ScoreSpacingCorrelation(
    const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities, uint32_t first,
    uint32_t last, double w, const std::vector<double>& grid, std::vector<double>& scores, uint32_t n)
{
    n = static_cast<uint32_t>(std::min<size_t>({n, grid.size(), scores.size()}));
    const size_t size = std::min(masses.size(), intensities.size());
    // An inverted window, empty lists or a start behind the last peak give no pairs, and every
    // score then becomes 0.0. A window that only ends too late is cut to the last peak instead.
    const bool any = first <= last && size > 0 && first < size;
    const size_t end = any ? std::min<size_t>(last, size - 1) : 0;
    const size_t peaks = any ? end - first + 1 : 0;
    // The products of the window's intensity pairs are formed once per
    // window, then each pair is swept over the whole grid: every grid entry
    // keeps its own sum, taken in the order p, q, and the mass difference
    // keeps its order (m[p] - d) - m[q], so every score is bit for bit the
    // plain double loop's while the divisions of neighbouring grid entries
    // run side by side.
    if (m_vPairProducts.size() < peaks * peaks)
    {
        // Rows are `peaks` entries apart, not the list's full size, so values left over from a
        // larger window lie outside the block read below.
        m_vPairProducts.resize(peaks * peaks);
    }
    // The three lists are resized only here and together, so the size of one stands for all.
    if (m_vShiftedMasses.size() < n)
    {
        m_vShiftedMasses.resize(n);
        m_vGridShifts.resize(n);
        m_vGridSums.resize(n);
    }
    for (size_t p = 0; p < peaks; ++p)
    {
        for (size_t q = 0; q < peaks; ++q)
        {
            m_vPairProducts[p * peaks + q] = intensities[first + p] * intensities[first + q];
        }
    }
    // Limits the term of a perfect match and sets the peak's width: at a miss of w / 2 the term
    // has fallen to half. For w = 0.02 this is 0.0001, so an exact match weighs its product by
    // 10000 and a miss of 0.01 by 5000.
    const double floor = 0.25 * w * w;
    double* const shifts = m_vGridShifts.data();
    double* const sums = m_vGridSums.data();
    double* const shifted = m_vShiftedMasses.data();
    for (uint32_t j = 0; j < n; ++j)
    {
        shifts[j] = m_dGridSpacing / grid[j];
        sums[j] = 0.0;
    }
    for (size_t p = 0; p < peaks; ++p)
    {
        const double mp = masses[first + p];
        for (uint32_t j = 0; j < n; ++j)
        {
            shifted[j] = mp - shifts[j];
        }
        const double* products = &m_vPairProducts[p * peaks];
        for (size_t q = 0; q < peaks; ++q)
        {
            const double product = products[q];
            const double mq = masses[first + q];
            for (uint32_t j = 0; j < n; ++j)
            {
                const double e = shifted[j] - mq;
                sums[j] += product / (e * e + floor);
            }
        }
    }
    for (uint32_t j = 0; j < n; ++j)
    {
        scores[j] = sums[j];
    }
    return 0;
}

// At the right charge all isotope peaks share one phase and their intensities add up before
// squaring. Two peaks of intensity 1 half a spacing apart differ by a full turn at trial charge 2
// and score 4; at trial charge 1 they differ by half a turn and cancel to 0.
template <class TMass, class TIntensity>
int CChargeDetermination<TMass, TIntensity>::ScoreSpacingPeriodicity(
    const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities, uint32_t first,
    uint32_t last, const std::vector<double>& grid, std::vector<double>& scores, uint32_t n, bool multiply)
{
    n = static_cast<uint32_t>(std::min<size_t>({n, grid.size(), scores.size()}));
    const size_t size = std::min(masses.size(), intensities.size());
    const bool any = first <= last && size > 0 && first < size;
    const size_t end = any ? std::min<size_t>(last, size - 1) : 0;
    const double omega0 = 6.283185307179586 / m_dGridSpacing;
    for (uint32_t j = 0; j < n; ++j)
    {
        const double omega = omega0 * grid[j];
        // Read before the entry is overwritten below. Without `multiply` the old contents are not
        // read, so the list may then hold anything.
        const double previous = multiply ? scores[j] : 1.0;
        double C = 0.0;
        double D = 0.0;
        if (any)
        {
            for (size_t p = first; p <= end; ++p)
            {
                // Cosine and sine of omega m through the half-angle tangent.
                const double t = std::tan(omega * masses[p] * 0.5);
                // Uses cos = (1 - t²) / (1 + t²) and sin = 2t / (1 + t²), so one tangent call
                // serves both sums.
                C += intensities[p] * (1.0 - t * t) / (t * t + 1.0);
                D += intensities[p] * 2.0 * t / (t * t + 1.0);
            }
        }
        scores[j] = C * C + D * D;
        if (multiply)
        {
            scores[j] *= previous;
        }
    }
    return 0;
}

template <class TMass, class TIntensity>
double CChargeDetermination<TMass, TIntensity>::InterpolateGrid(const std::vector<double>& grid,
                                                                const std::vector<double>& values, uint32_t n,
                                                                double t)
{
    n = static_cast<uint32_t>(std::min<size_t>({n, grid.size(), values.size()}));
    // The comparisons are negated so that a NaN position fails them and leaves here, before it is
    // turned into an index.
    if (n < 2 || !(t >= grid[0]) || !(t <= grid[n - 1]))
    {
        return 0.0;
    }
    // Position in units of grid steps. On the grid of thirds, t = 1.5 gives f = 3.5, hence i = 3
    // and w = 0.5: the mean of the values at 4/3 and 5/3.
    const double f = (t - grid[0]) / (grid[1] - grid[0]);
    const uint32_t i = TruncateToUInt32(f);
    // Catches t on the last grid point, where reading entry i + 1 would run past the end.
    if (i >= n - 1)
    {
        return values[n - 1];
    }
    const double w = f - i;
    return w * values[i + 1] + (1.0 - w) * values[i];
}

template <class TMass, class TIntensity>
uint32_t CChargeDetermination<TMass, TIntensity>::ExpectedPeakCount(double mass, double span)
{
    // The span alone allows this many peaks: a span of 3.0 gives 2.99 - 0.5, cut to 2. A span of 0
    // would give none, so the count is raised to 1.
    const uint32_t b = std::max<uint32_t>(1, TruncateToUInt32(std::fabs(span / kGridSpacing - 0.5)));
    uint32_t cap = 1;
    if (mass >= 1707.0)
    {
        // The cap grows with the root of the mass: 4 at 1707 and 5 at 2500. Below 923 it stays at
        // 1.
        cap = TruncateToUInt32(0.0952711 * std::sqrt(mass) + 0.252143);
    }
    else if (mass >= 923.0)
    {
        cap = 2;
    }
    return std::min(b, cap);
}

template <class TMass, class TIntensity>
void CChargeDetermination<TMass, TIntensity>::EvaluateChargeCandidate(
    const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
    const std::vector<TIntensity>& initialIntensities, uint32_t first, uint32_t last, double tolerance,
    double windowWidth, double depletionFraction, uint32_t z, SChainEvaluation& out)
{
    // Neighbouring peaks of charge z lie about 1 / z apart, so a quarter of that keeps one peak
    // from matching two chain positions: 0.0625 for z = 4. Charge 0 has no such limit and must not
    // reach the division.
    const double quarter = z == 0 ? tolerance : 0.25 / z;
    double meanSpacing = 0.0;
    m_Workspace.FindIsotopeChain(masses, intensities, initialIntensities, first, last,
                                 std::min(tolerance, quarter), depletionFraction, z, m_vChain, out.deviation,
                                 meanSpacing, out.spread, out.intensity);
    out.length = static_cast<uint32_t>(m_vChain.size());
    out.basePeak = -1;
    if (!m_vChain.empty())
    {
        uint32_t base = m_vChain[0];
        for (uint32_t member : m_vChain)
        {
            // Strictly greater, so the earliest chain member wins among equal intensities.
            if (intensities[member] > intensities[base])
            {
                base = member;
            }
        }
        out.basePeak = static_cast<int32_t>(base);
    }
    out.lowestCharge = 0;
    out.estimatedCharge = 0;
    out.highestCharge = 0;
    // One peak has no spacing, so shorter chains keep all three charges at 0.
    if (out.length >= 2)
    {
        const double s = 3.0 * out.spread / std::sqrt(static_cast<double>(out.length));
        const double spacing = m_Workspace.GetIsotopeSpacing();
        out.estimatedCharge = TruncateToUInt32(spacing / meanSpacing + 0.5);
        // A wider spacing means a lower charge, hence the plus sign here and the minus sign for
        // the highest. With an isotope spacing of 1.0, a mean of 0.5 and s = 0.2, the estimate is
        // 2 and the range runs from 1 to 3.
        out.lowestCharge = TruncateToUInt32(spacing / (meanSpacing + s) + 0.5);
        out.highestCharge = TruncateToUInt32(spacing / (meanSpacing - s) + 0.5);
    }
    // The middle of the window in 32-bit arithmetic, kept on the peak list.
    uint32_t middle = static_cast<uint32_t>((first + last) / 2);
    double middleMass = 0.0;
    if (!masses.empty())
    {
        middle = static_cast<uint32_t>(std::min<size_t>(middle, masses.size() - 1));
        middleMass = masses[middle];
    }
    // Mass and window width are multiplied by z to get from the mass-to-charge scale to molecular
    // mass. For z = 2, a middle of 1000 and a width of 3, the span allows 5 peaks and mass 2000
    // caps them at 4, so 4 are required. An empty peak list gives the minimum of 2.
    out.requiredLength =
        std::min<uint32_t>(4, std::max<uint32_t>(2, ExpectedPeakCount(z * middleMass, z * windowWidth)));
}

namespace
{

// One charge candidate of DetermineCharge.
struct SCandidate
{
    uint32_t position = 0;
    double vertexCharge = 0.0;
    double vertexHeight = 0.0;
    bool active = true;
    SChainEvaluation chain;
    // Stays 0 unless the resolution screen runs, which needs more than one remaining candidate.
    uint32_t resolvable = 0;
};

// trunc(x + 0.5) as a signed number, saturating.
int64_t RoundCharge(double x)
{
    return TruncateToInt64(x + 0.5);
}

} // namespace

// Each screen works on what the one before left, and the chain search runs only for candidates
// that passed the two height screens. The return value does not tell whether a charge was found:
// an empty `rankedCharges` means none was.
template <class TMass, class TIntensity>
int CChargeDetermination<TMass, TIntensity>::DetermineCharge(
    const std::vector<double>& grid, const std::vector<double>& gridScores, uint32_t gridSize,
    const std::vector<TMass>& masses, const std::vector<TIntensity>& intensities,
    const std::vector<TIntensity>& initialIntensities, const std::map<double, uint32_t>& massIndex,
    uint32_t first, uint32_t last, double massTolerance, double carrierMass, double windowWidth,
    double depletionFraction, SChargeDecision& decision)
{
    decision.bestCharge = 0;
    decision.secondCharge = 0;
    decision.contrast = 0.0;
    decision.rankedCharges.clear();
    decision.rankedScores.clear();
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>({gridSize, grid.size(), gridScores.size()}));
    if (n < 3)
    {
        return 0;
    }
    const std::vector<double>& x = grid;
    const std::vector<double>& y = gridScores;
    const int32_t Zg = TruncateToInt32(x[n - 1]);

    // 1. Candidates at the strict maxima, located by the parabola through
    // the three grid points.
    std::vector<SCandidate> candidates;
    candidates.reserve(n);
    double H = 0.0;
    size_t holder = 0;
    bool held = false;
    for (uint32_t i = 1; i + 1 < n; ++i)
    {
        // Both comparisons are strict, so a flat top such as 1, 4, 4, 1 yields no candidate, and
        // the first and last grid points can't be one.
        if (!(y[i] > y[i - 1] && y[i] > y[i + 1]))
        {
            continue;
        }
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        if (!m_Distributions.ParabolaThroughPoints(x[i - 1], y[i - 1], x[i], y[i], x[i + 1], y[i + 1], a, b,
                                                   c) ||
            a == 0.0)
        {
            continue;
        }
        SCandidate candidate;
        candidate.position = i;
        // The vertex refines the charge beyond the grid step. Scores 1, 4, 3 at 2/3, 1 and 4/3
        // give a charge of about 1.083 and a height of 4.125.
        candidate.vertexCharge = -b / (2.0 * a);
        candidate.vertexHeight = c - b * b / (4.0 * a);
        if (candidate.vertexHeight >= H)
        {
            H = candidate.vertexHeight;
            holder = candidates.size();
            held = true;
        }
        candidates.push_back(candidate);
    }
    if (candidates.empty())
    {
        return 0;
    }
    if (!held)
    {
        holder = 0;
    }

    // 3. Dominance: a holder more than eight times every other stays alone.
    bool dominated = true;
    for (size_t k = 0; k < candidates.size(); ++k)
    {
        // With a top height of 100, a rival of 12 gives 96 and leaves the holder alone, while one
        // of 13 gives 104 and keeps all candidates.
        if (k != holder && 8.0 * candidates[k].vertexHeight > H)
        {
            dominated = false;
            break;
        }
    }
    if (dominated)
    {
        candidates = {candidates[holder]};
    }

    // 4. Median screen.
    if (candidates.size() >= 2)
    {
        std::vector<double> heights;
        heights.reserve(candidates.size());
        for (const SCandidate& candidate : candidates)
        {
            heights.push_back(candidate.vertexHeight);
        }
        double median = 0.0;
        if (Percentile(heights, heights.size(), median, 0.5) != 1)
        {
            // Without a median the threshold falls to 0.0, so no candidate of positive height is
            // dropped.
            median = 0.0;
        }
        for (SCandidate& candidate : candidates)
        {
            if (candidate.vertexHeight < median)
            {
                candidate.active = false;
            }
        }
    }

    // 5. Chain evaluation.
    for (SCandidate& candidate : candidates)
    {
        if (!candidate.active)
        {
            continue;
        }
        const uint32_t z = TruncateToUInt32(candidate.vertexCharge + 0.5);
        const double tz = z == 0 ? massTolerance : std::min(massTolerance, 0.25 / z);
        EvaluateChargeCandidate(masses, intensities, initialIntensities, first, last, tz, windowWidth,
                                depletionFraction, z, candidate.chain);
    }

    // 6. Chain screen, with the longest-chain bonus.
    uint32_t longest = 0;
    // Found in a pass of its own, before any length is raised, so that all chains tied for the
    // longest get the bonus.
    for (const SCandidate& candidate : candidates)
    {
        if (candidate.active)
        {
            longest = std::max(longest, candidate.chain.length);
        }
    }
    size_t remaining = candidates.size();
    for (SCandidate& candidate : candidates)
    {
        if (!candidate.active)
        {
            continue;
        }
        SChainEvaluation& chain = candidate.chain;
        // The extra member lets the longest chain pass when it is one short: 3 members meet a
        // requirement of 4. A single peak gets no bonus.
        if (chain.length == longest && chain.length > 1)
        {
            ++chain.length;
        }
        const int64_t r = RoundCharge(candidate.vertexCharge);
        // The charge read from the score curve must agree with the one read from the peak
        // distances. A vertex at 2.1 rounds to 2 and is dropped when its chain indicates 3 to 4.
        if (chain.basePeak == -1 || chain.length < chain.requiredLength || r < chain.lowestCharge ||
            r > chain.highestCharge)
        {
            candidate.active = false;
            --remaining;
        }
    }
    if (remaining == 0)
    {
        return 0;
    }

    // 8. Resolution screen.
    if (remaining > 1)
    {
        for (SCandidate& candidate : candidates)
        {
            if (!candidate.active)
            {
                continue;
            }
            const double S = candidate.chain.spread;
            // Solves spread = half the difference between spacing / R and spacing / (R + 1) for R,
            // the highest charge whose peak distance can still be told from the next one's. A
            // spread of 0.01 gives 6.6, cut to 6. A spread of 0 would divide by zero and gets 100.
            candidate.resolvable =
                S == 0.0 ? 100 : TruncateToUInt32(0.5 * std::sqrt(2.0 * m_dGridSpacing / S + 1.0) - 0.5);
            if (candidate.chain.estimatedCharge < candidate.resolvable)
            {
                const double v = candidate.vertexCharge;
                const double g = x[candidate.position];
                // The grid test looks only upwards from an integer: 4/3 passes and 5/3 does not. A
                // vertex at 1.6 on grid point 5/3 therefore fails both tests, and the candidate
                // goes unless its chain indicates a single charge.
                const bool nearInteger = std::fabs(v - static_cast<double>(RoundCharge(v))) < 0.35 ||
                                         std::fabs(g - std::trunc(g)) < 0.35;
                if (candidate.chain.lowestCharge != candidate.chain.highestCharge && !nearInteger)
                {
                    candidate.active = false;
                }
            }
        }
    }

    // 9. Ranking.
    std::vector<uint32_t> charges;
    std::vector<uint32_t> bases;
    std::vector<double> scores;
    std::vector<double> deviations;
    // One choice for all candidates, because the two ways score on different scales, chain
    // intensity or grid score, and the scores are compared with each other below.
    const bool pathA =
        std::any_of(candidates.begin(), candidates.end(),
                    [](const SCandidate& candidate)
                    { return candidate.active && candidate.chain.estimatedCharge > candidate.resolvable; });
    for (const SCandidate& candidate : candidates)
    {
        if (!candidate.active)
        {
            continue;
        }
        const SChainEvaluation& chain = candidate.chain;
        const uint32_t base = static_cast<uint32_t>(chain.basePeak);
        if (!pathA)
        {
            charges.push_back(chain.estimatedCharge);
            bases.push_back(base);
            scores.push_back(chain.intensity);
            deviations.push_back(chain.deviation);
            continue;
        }
        uint32_t zb = chain.lowestCharge;
        double sb = 0.0;
        // A charge beyond the grid scores 0.0 and never wins, so the walk
        // stops at the grid's end however wide the chain's charge range.
        const uint64_t top = std::min<uint64_t>(chain.highestCharge, TruncateToUInt64(std::ceil(x[n - 1])));
        // Starts at 1 at the lowest, since the tolerance divides by the charge.
        for (uint64_t c = std::max<uint32_t>(chain.lowestCharge, 1); c <= top; ++c)
        {
            const uint32_t charge = static_cast<uint32_t>(c);
            const double tc = std::min(massTolerance, 0.25 / charge);
            uint32_t k = 0;
            m_Workspace.CountChargeStateSeries(carrierMass, 4.0 * tc, false, chain.basePeak, charge, Zg,
                                               massIndex, masses, initialIntensities, k);
            // The curve is read at the charge times k + 1, not at the charge itself. Charge 2 with
            // k = 1 is looked up at 4.0, which scores 0.0 on a grid ending at 10/3.
            const double score = InterpolateGrid(x, y, n, charge * (k + 1.0));
            // Strict, so the lowest charge wins a tie; if no charge scores above 0.0, the chain's
            // lowest charge is kept with score 0.0.
            if (score > sb)
            {
                sb = score;
                zb = charge;
            }
        }
        // Several candidates can arrive at the same charge. It is listed once, with base peak,
        // score and deviation all from the better candidate, as the four lists are read by a
        // common index.
        const auto at = std::find(charges.begin(), charges.end(), zb);
        if (at == charges.end())
        {
            charges.push_back(zb);
            bases.push_back(base);
            scores.push_back(sb);
            deviations.push_back(chain.deviation);
        }
        else
        {
            const size_t j = static_cast<size_t>(at - charges.begin());
            if (sb > scores[j])
            {
                bases[j] = base;
                scores[j] = sb;
                deviations[j] = chain.deviation;
            }
        }
    }

    // 10. Results.
    const size_t N = charges.size();
    // The resolution screen can drop every candidate without lowering `remaining`, so the empty
    // case is tested again before order[0] is read.
    if (N == 0)
    {
        return 0;
    }
    std::vector<uint32_t> order;
    if (N == 1)
    {
        order = {0};
        decision.contrast = 1.0;
    }
    else if (N == 2)
    {
        // Equal scores keep the candidate of the lower grid position first.
        const uint32_t b = scores[1] > scores[0] ? 1 : 0;
        order = {b, 1 - b};
    }
    else
    {
        order.resize(N);
        std::iota(order.begin(), order.end(), 0u);
        m_Sorter.SortIndexSubsetByValue(order, scores, static_cast<uint32_t>(N), 0, false);
    }
    decision.bestCharge = charges[order[0]];
    if (N >= 2)
    {
        decision.secondCharge = charges[order[1]];
        // Ranges from 0 for equal positive scores to 1 for a runner-up of 0: scores of 30 and 10
        // give 0.5.
        decision.contrast = (scores[order[0]] - scores[order[1]]) / (scores[order[1]] + scores[order[0]]);
    }
    decision.rankedBasePeaks.clear();
    for (uint32_t k : order)
    {
        decision.rankedCharges.push_back(charges[k]);
        decision.rankedScores.push_back(scores[k]);
        decision.rankedBasePeaks.push_back(bases[k]);
    }
    decision.bestDeviation = deviations[order[0]];
    return 0;
}

// The header declares this instantiation extern and the member bodies are only here, so another
// pair of types needs its own line to link.
template class CChargeDetermination<double, double>;

} // namespace KORU::QOR
