/*
 * Scores how well a theoretical isotope pattern fits a peak list and finds the mass shift at which
 * it fits best. The fit collects trial shifts around an anchor peak, scores the shifted pattern at
 * each, and reads out the matched peaks whenever the score improves. Scoring looks up the nearest
 * peak for each pattern entry, estimates noise from peaks below and between the entries, and turns
 * the misfit into two scores. Peak masses have to ascend, since lookups search by bisection and
 * scans stop early; the intensity arrays run parallel to them.
 */
#include "toolbox/annotation/deisotoping/PatternScoring.h"

#include "toolbox/chemistry/isotopes/IsotopePatternAttributes.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/numerics/IndexSort.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace KORU::QOR
{

// Divides kIsotopeSpacing by the distance between the first and third entries and rounds: half the
// constant gives 2.0 + 0.5, truncated to 2. Short patterns and a zero distance count as charge 1.
// Three times the constant gives 0.33 + 0.5, truncated to 0, so callers have to cope with charge
// 0.
template <class TMass, class TIntensity>
uint32_t CPatternScoring<TMass, TIntensity>::PatternCharge(const std::vector<double>& patternMasses)
{
    if (patternMasses.size() <= 2)
    {
        return 1;
    }
    const double spacing = patternMasses[2] - patternMasses[0];
    if (spacing == 0.0)
    {
        return 1;
    }
    return TruncateToUInt32(CPatternWorkspace::kIsotopeSpacing / spacing + 0.5);
}

// Returns the intensity of the peak nearest to the target, with start and end both included;
// deviation is peak minus target. The index tells a miss (kNoPeak) from a matched peak of
// intensity 0. With tolerance 0.1 and target 500.0, peaks at 499.95 and 500.08 yield the first,
// with deviation -0.05.
template <class TMass, class TIntensity>
double CPatternScoring<TMass, TIntensity>::FindNearestPeak(const std::vector<TMass>& masses,
                                                           const std::vector<TIntensity>& intensities,
                                                           uint32_t start, uint32_t end, double target,
                                                           double tolerance, uint32_t& index,
                                                           double& deviation) const
{
    tolerance = std::max(tolerance, 0.0);
    deviation = 0.0;
    index = kNoPeak;
    const size_t size = std::min(masses.size(), intensities.size());
    // An empty range reads nothing: neither start > end nor a range beyond
    // the arrays reaches a mass.
    if (size == 0 || start > end || start >= size)
    {
        return 0.0;
    }
    end = static_cast<uint32_t>(std::min<size_t>(end, size - 1));
    double best = 2.0 * tolerance;
    uint32_t bestIndex = 0;
    const auto from = masses.begin() + start;
    const auto to = masses.begin() + end;
    // The search range leaves out the peak at end; if all peaks before it are too low, i lands on
    // end and the loop still examines it.
    uint64_t i = static_cast<uint64_t>(std::lower_bound(from, to, target - tolerance) - masses.begin());
    for (; i <= end; ++i)
    {
        const double d = masses[i] - target;
        if (d > tolerance)
        {
            break;
        }
        if (std::fabs(best) > std::fabs(d))
        {
            best = d;
            bestIndex = static_cast<uint32_t>(i);
        }
    }
    // The last peak may lie below the window and still beat the start value of 2 * tolerance; this
    // test rejects it. It is strict, so a peak exactly at the tolerance is a miss and a tolerance
    // of 0 matches nothing.
    if (tolerance > std::fabs(best))
    {
        deviation = best;
        index = bestIndex;
        return intensities[bestIndex];
    }
    return 0.0;
}

// Scores the pattern where it stands, without moving it. Returns 3 with out untouched for unequal
// lists or a bad index in order, and 0 otherwise, even when the score is 0. The order list has to
// name the entries by falling intensity, since its first items are taken as the strongest.
template <class TMass, class TIntensity>
uint32_t CPatternScoring<TMass, TIntensity>::ScorePeakMatch(
    const std::vector<TMass>& masses, const std::vector<TIntensity>& current,
    const std::vector<TIntensity>& initial, double rangeLow, double rangeHigh, uint32_t start,
    uint32_t scanEnd, uint32_t count, const std::vector<double>& patternMasses,
    const std::vector<double>& patternIntensities, const std::vector<uint32_t>& order, bool checkBelow,
    double tolerance, double noise, SPeakMatch& out)
{
    const size_t n = patternMasses.size();
    if (patternIntensities.size() != n)
    {
        return 3;
    }
    if (n == 0)
    {
        out.score = 0.0;
        out.alternativeScore = 0.0;
        return 0;
    }
    if (n == 1)
    {
        out.score = 100.0;
        out.alternativeScore = 100.0;
        return 0;
    }
    if (order.size() != n || std::any_of(order.begin(), order.end(), [n](uint32_t k) { return k >= n; }))
    {
        return 3;
    }
    // The peaks the arrays hold; nothing beyond them is read.
    count = static_cast<uint32_t>(std::min<size_t>({count, masses.size(), current.size(), initial.size()}));
    if (count == 0)
    {
        out.score = 0.0;
        out.alternativeScore = 0.0;
        return 0;
    }
    const uint32_t lastPeak = count - 1;
    scanEnd = std::min(scanEnd, count);
    start = std::min(start, lastPeak);

    // A shifted pattern can begin before the start passed in, so start moves back to a peak more
    // than 0.05 below the first entry, or to peak 0.
    while (start > 0 && masses[start] >= patternMasses[0] - 0.05)
    {
        --start;
    }

    uint32_t run = 0;
    uint32_t expected = 0;
    m_Workspace.CheckIsotopeRun(masses, current, start, lastPeak, patternMasses, patternIntensities,
                                static_cast<uint32_t>(n), 5.0 * noise, tolerance, run, expected);
    // A run of two is the least demanded and a run of four always suffices: an expected 7 becomes
    // 4, an expected 1 becomes 2.
    const uint32_t need = std::clamp<uint32_t>(expected, 2, 4);
    const uint32_t z = PatternCharge(patternMasses);
    if (run < need)
    {
        out.score = 0.0;
        out.alternativeScore = 0.0;
        return 0;
    }

    // A quarter of the isotope distance at charge z caps the window, so that an entry does not
    // take its neighbour's peak: charge 2 with tolerance 0.2 gives 0.125. Charge 0 leaves the
    // tolerance as it is.
    const double quarter = z == 0 ? tolerance : 0.25 / z;
    const double window = tolerance > quarter ? quarter : tolerance;

    std::vector<double> observed(n, 0.0);
    double W = 0.0;
    double D = 0.0;
    double D2 = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        uint32_t index = kNoPeak;
        double d = 0.0;
        observed[k] = FindNearestPeak(masses, current, start, lastPeak, patternMasses[k], window, index, d);
        // An entry without a peak enters with deviation 0 and its full weight, which pulls the
        // mean towards 0: weights 1.0 and 0.5, with deviation 0.03 for the first and no peak for
        // the second, give 0.03 / 1.5 = 0.02.
        if (patternIntensities[k] > 0.0)
        {
            W += patternIntensities[k];
            D += d * patternIntensities[k];
            D2 += d * d * patternIntensities[k];
        }
    }

    double P = 0.0;
    // A peak one isotope spacing below the first entry suggests that the real pattern starts
    // earlier; its intensity P joins the noise penalty and so lowers both scores.
    if (checkBelow)
    {
        uint32_t index = kNoPeak;
        double d = 0.0;
        P = FindNearestPeak(masses, current, start, lastPeak,
                            patternMasses[0] - CPatternWorkspace::kIsotopeSpacing, window, index, d);
    }

    out.meanDeviation = 0.0;
    if (W != 0.0)
    {
        const double mean = D / W;
        out.meanDeviation = mean;
        // Rounding can make the variance of near-equal deviations slightly
        // negative; it is taken as 0.
        out.deviationSpread = std::sqrt(std::max(D2 / W - mean * mean, 0.0));
    }

    out.intensityRatio = 0.0;
    // If the first entry is the strongest, its peak has to exist; otherwise the three strongest
    // entries inside the open range are summed. Scoring goes on only with some non-zero observed
    // intensity, which keeps the denominators of aB and aA above 0.
    if (order[0] == 0)
    {
        if (observed[0] == 0.0)
        {
            out.intensityRatio = -1.0;
            out.score = 0.0;
            out.alternativeScore = 0.0;
            return 0;
        }
        out.intensityRatio = patternIntensities[0] / observed[0];
    }
    else
    {
        double A = 0.0;
        double B = 0.0;
        for (size_t r = 0; r < std::min<size_t>(n, 3); ++r)
        {
            const uint32_t k = order[r];
            if (patternMasses[k] > rangeLow && patternMasses[k] < rangeHigh)
            {
                A += patternIntensities[k];
                B += observed[k];
            }
        }
        if (B == 0.0)
        {
            out.score = 0.0;
            out.alternativeScore = 0.0;
            return 0;
        }
        out.intensityRatio = A / B;
    }

    double belowCurrent = 0.0;
    double belowInitial = 0.0;
    double betweenCurrent = 0.0;
    double betweenInitial = 0.0;
    if (n > 2)
    {
        const double sp = patternMasses[2] - patternMasses[0];
        const double belowTarget = patternMasses[0] - sp;
        uint32_t b = start;
        while (b > 0 && masses[b] >= belowTarget - 0.05)
        {
            --b;
        }
        for (uint32_t j = b; j < scanEnd; ++j)
        {
            const double d = masses[j] - belowTarget;
            if (std::fabs(d) < window)
            {
                belowCurrent = std::max(belowCurrent, static_cast<double>(current[j]));
                belowInitial = std::max(belowInitial, static_cast<double>(initial[j]));
            }
            if (d > sp)
            {
                break;
            }
        }
        for (size_t k = 0; k < n; k += 2)
        {
            for (uint32_t j = start; j < scanEnd; ++j)
            {
                const double d = masses[j] - patternMasses[k];
                const double a = std::fabs(d);
                // Peaks midway between entries speak against the pattern. The band is narrower for
                // current than for initial: with sp = 1.0, a peak 0.25 away counts for initial
                // (0.2 to 0.8) but not for current (0.333 to 0.667).
                if (sp / 3.0 < a && a < sp - sp / 3.0)
                {
                    betweenCurrent = std::max(betweenCurrent, static_cast<double>(current[j]));
                }
                if (sp / 5.0 < a && a < sp - sp / 5.0)
                {
                    betweenInitial = std::max(betweenInitial, static_cast<double>(initial[j]));
                }
                if (d > sp)
                {
                    break;
                }
            }
        }
    }
    const double nd = static_cast<double>(n);
    // Peaks between entries count in full for noiseA but by a tenth for noiseB. With n = 5, noise
    // 2, betweenCurrent 30 and belowCurrent 20, noiseB is max(2, 3, 4) = 4.
    const double noiseA = std::max({noise, betweenInitial, belowInitial / nd});
    const double noiseB = std::max({noise, 0.1 * betweenCurrent, belowCurrent / nd});

    out.score = 0.0;
    out.alternativeScore = 0.0;
    out.fittedScale = 0.0;
    double Sxy = 0.0;
    double Syy = 0.0;
    double Sxx = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        Sxy += patternIntensities[k] * observed[k];
        Syy += observed[k] * observed[k];
        Sxx += patternIntensities[k] * patternIntensities[k];
    }
    // These scales take observed intensities to pattern units and minimise the squared residuals
    // plus n times (noise * scale) squared. Noise shrinks them: Sxy = 10, Syy = 100, n = 4 and
    // noiseB = 5 give 10 / 200 = 0.05 instead of 0.1.
    const double aB = Sxy / (Syy + nd * noiseB * noiseB);
    const double aA = Sxy / (Syy + nd * noiseA * noiseA);
    // Free of the noise term: the inverse of the least-squares factor from pattern to observed, so
    // peaks exactly ten times the pattern give 0.1.
    out.leastSquaresScale = Sxy == 0.0 ? aB : Sxx / Sxy;
    double chiB = 0.0;
    double chiA = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        const double rB = patternIntensities[k] - aB * observed[k];
        const double rA = patternIntensities[k] - aA * observed[k];
        const double gB = (noiseB + P) * aB;
        const double gA = (noiseA + P) * aA;
        chiB += rB * rB + gB * gB;
        chiA += rA * rA + gA * gA;
    }
    out.score = chiB == 0.0 ? 0.0 : nd / chiB;
    out.alternativeScore = chiA == 0.0 ? 0.0 : W / chiA;
    out.fittedScale = aB;

    uint32_t c1 = 0;
    uint32_t c2 = 0;
    for (size_t r = 0; r < std::min<size_t>(n, 2); ++r)
    {
        const uint32_t k = order[r];
        // A pattern intensity divided by the scale is the height it predicts, so this compares
        // that height with 1.5 * noise. The scores are voided only if neither of the two strongest
        // entries clears the level, predicted or observed.
        if (patternIntensities[k] > out.leastSquaresScale * 1.5 * noise)
        {
            ++c1;
        }
        if (observed[k] > 1.5 * noise)
        {
            ++c2;
        }
    }
    if (c1 == 0 && c2 == 0)
    {
        out.score = 0.0;
        out.alternativeScore = 0.0;
    }

    // The peaks within 0.75 of the pattern's most intense entry; the masses
    // ascend, so the count stops at the first peak beyond the upper bound.
    const double c = patternMasses[order[0]];
    const double L = c - 0.75;
    const double H = c + 0.75;
    uint32_t j0 = start;
    while (j0 > 0 && masses[j0] > L)
    {
        --j0;
    }
    if (masses[j0] < L)
    {
        ++j0;
    }
    uint32_t top = 0;
    uint32_t low = 0;
    // This is 1.2 times the height that a pattern intensity of 1 predicts: a scale of 0.01 puts
    // the level at 120.
    const double lowLevel = 1.2 / out.leastSquaresScale;
    for (uint32_t j = j0; j < count && masses[j] <= H; ++j)
    {
        ++top;
        if (initial[j] < lowLevel)
        {
            ++low;
        }
    }
    out.topPeakCount = top;
    out.lowPeakFraction = top == 0 ? 1.0 : static_cast<double>(low) / top;
    return 0;
}

// Lists the trial shifts relative to the anchor: distances to nearby peaks and, for three or more
// entries, whole multiples of the spacing, which cover positions without a peak. The anchor and
// the bounds have to lie inside the mass array.
template <class TMass, class TIntensity>
void CPatternScoring<TMass, TIntensity>::CollectCandidateShifts(const std::vector<TMass>& masses,
                                                                const std::vector<double>& patternMasses,
                                                                uint32_t iMax, int32_t anchor, uint32_t lo,
                                                                uint32_t hi,
                                                                std::vector<double>& shifts) const
{
    shifts.clear();
    const double anchorMass = masses[static_cast<size_t>(anchor)];
    for (uint32_t j = lo; j < hi; ++j)
    {
        shifts.push_back(masses[j] - anchorMass);
    }
    if (patternMasses.size() >= 3)
    {
        const double sp = patternMasses[2] - patternMasses[0];
        const double m = patternMasses[iMax];
        // Heavier patterns are tried over more spacings: a strongest entry at 5000 gives K = 2,
        // hence multiples from -2 to 2.
        const int K = m > 10000.0 ? 4 : m > 6000.0 ? 3 : m > 4000.0 ? 2 : 1;
        for (int t = -K; t <= K; ++t)
        {
            const double c = t * sp;
            const bool near = std::any_of(shifts.begin(), shifts.end(),
                                          [c, sp](double e) { return std::fabs(c - e) < 0.1 * sp; });
            if (!near)
            {
                shifts.push_back(c);
            }
        }
        std::sort(shifts.begin(), shifts.end());
    }
}

// Copies the peak nearest to each pattern entry into matched; lo and hi are both included and have
// to lie inside the arrays. Entries of intensity 0 are left out, while an entry without a peak
// keeps its theoretical mass with intensity 0, so the lists stay parallel.
template <class TMass, class TIntensity>
void CPatternScoring<TMass, TIntensity>::ReadOutMatchedPattern(
    const std::vector<TMass>& masses, const std::vector<TIntensity>& current,
    const std::vector<double>* areas, const std::vector<double>* widths, uint32_t lo, uint32_t hi,
    const std::vector<double>& patternMasses, const std::vector<double>& patternIntensities, double tolerance,
    double& meanWidth, CIsotopePatternAttributes& matched) const
{
    tolerance = std::max(tolerance, 0.0);
    meanWidth = 0.0;
    double weight = 0.0;
    std::vector<double> matchedMasses;
    std::vector<double> matchedIntensities;
    std::vector<double> matchedAreas;
    const size_t n = std::min(patternMasses.size(), patternIntensities.size());
    for (size_t k = 0; k < n; ++k)
    {
        if (patternIntensities[k] == 0.0)
        {
            continue;
        }
        double best = 2.0 * tolerance;
        uint32_t bestIndex = kNoPeak;
        for (uint32_t j = lo; j <= hi; ++j)
        {
            const double d = std::fabs(masses[j] - patternMasses[k]);
            if (d < best)
            {
                best = d;
                bestIndex = j;
            }
        }
        if (bestIndex != kNoPeak && best < tolerance)
        {
            if (widths != nullptr)
            {
                meanWidth += (*widths)[bestIndex] * patternIntensities[k];
                weight += patternIntensities[k];
            }
            matchedMasses.push_back(masses[bestIndex]);
            matchedIntensities.push_back(current[bestIndex]);
            if (areas != nullptr)
            {
                const double c = current[bestIndex];
                // The peak's area per unit of height, applied to the pattern intensity: pattern
                // 0.5, area 80 and height 40 give 1.0.
                matchedAreas.push_back(c == 0.0 ? 0.0 : patternIntensities[k] * (*areas)[bestIndex] / c);
            }
        }
        else
        {
            matchedMasses.push_back(patternMasses[k]);
            matchedIntensities.push_back(0.0);
            if (areas != nullptr)
            {
                matchedAreas.push_back(0.0);
            }
        }
    }
    matched.SetMasses(matchedMasses);
    matched.SetIntensities(matchedIntensities);
    if (areas != nullptr)
    {
        // The pattern record's third per-peak list holds the areas.
        matched.SetExtraValues(matchedAreas);
    }
    if (weight != 0.0)
    {
        meanWidth /= weight;
    }
}

// Keeps the best-scoring shift. Returns 3 for unequal lists or an anchor outside the peaks, else
// 0. A pattern with fewer than two entries, or one that scores nowhere above 0, leaves matched and
// out.meanWidth as they were, so 0 alone does not mean that they were filled.
template <class TMass, class TIntensity>
uint32_t CPatternScoring<TMass, TIntensity>::FitPatternToPeaks(
    const std::vector<TMass>& masses, const std::vector<TIntensity>& current,
    const std::vector<TIntensity>& initial, const std::vector<double>* areas,
    const std::vector<double>* widths, uint32_t count, double rangeLow, double rangeHigh, uint32_t start,
    uint32_t scanEnd, int32_t anchor, const std::vector<double>& patternMasses,
    const std::vector<double>& patternIntensities, bool checkBelow, double noise, double tolerance,
    double spacingsBelow, double spacingsAbove, SPatternFit& out, CIsotopePatternAttributes& matched)
{
    out.match.score = 0.0;
    out.match.alternativeScore = 0.0;
    out.match.fittedScale = 0.0;
    out.shift = 0.0;
    out.match.meanDeviation = 0.0;
    out.match.deviationSpread = 0.0;
    const size_t n = patternMasses.size();
    if (patternIntensities.size() != n)
    {
        return 3;
    }
    if (n == 0)
    {
        return 0;
    }
    if (n == 1)
    {
        out.match.score = 100.0;
        out.match.alternativeScore = 100.0;
        return 0;
    }
    // The peaks every array holds; the anchor must be one of them, and areas
    // or widths that do not cover them are not read.
    count = static_cast<uint32_t>(std::min<size_t>({count, masses.size(), current.size(), initial.size()}));
    if (anchor < 0 || static_cast<uint32_t>(anchor) >= count)
    {
        return 3;
    }
    if (areas != nullptr && areas->size() < count)
    {
        areas = nullptr;
    }
    if (widths != nullptr && widths->size() < count)
    {
        widths = nullptr;
    }

    // A second entry of intensity 0 marks no isotope peak, so the spacing is then measured to the
    // third entry.
    double sp = patternMasses[1] - patternMasses[0];
    if (n >= 3 && patternIntensities[1] == 0.0)
    {
        sp = patternMasses[2] - patternMasses[0];
    }
    uint32_t iMax = 0;
    for (uint32_t k = 1; k < n; ++k)
    {
        if (patternIntensities[k] > patternIntensities[iMax])
        {
            iMax = k;
        }
    }

    const uint32_t a = static_cast<uint32_t>(anchor);
    // Half a spacing of margin takes in the outermost positions: anchor mass 1000, sp = 1, two
    // spacings below and three above give 997.5 to 1003.5.
    const double L = masses[a] - spacingsBelow * sp - sp / 2.0;
    const double H = masses[a] + spacingsAbove * sp + sp / 2.0;
    uint32_t lo = a;
    while (lo >= 1 && masses[lo - 1] > L)
    {
        --lo;
    }
    uint32_t hi = a;
    while (hi < count - 1 && masses[hi + 1] < H)
    {
        ++hi;
    }

    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    SortIndexByValue(order, patternIntensities, static_cast<uint32_t>(n), 0, false);

    std::vector<double> shifts;
    CollectCandidateShifts(masses, patternMasses, iMax, anchor, lo, hi, shifts);

    std::vector<double> shifted(n);
    double best = 0.0;
    for (double s : shifts)
    {
        for (size_t k = 0; k < n; ++k)
        {
            shifted[k] = patternMasses[k] + s;
        }
        SPeakMatch match;
        ScorePeakMatch(masses, current, initial, rangeLow, rangeHigh, start, scanEnd, count, shifted,
                       patternIntensities, order, checkBelow, tolerance, noise, match);
        // Refinement by the mean deviation just reported.
        for (size_t k = 0; k < n; ++k)
        {
            // The score belongs to the position before this correction and is not computed again;
            // the stored shift and the read-out use the corrected masses. A shift of 1.0 with mean
            // deviation 0.02 is reported as 1.02.
            shifted[k] += match.meanDeviation;
        }
        s += match.meanDeviation;
        if (match.score > best)
        {
            best = match.score;
            out.match = match;
            out.shift = s;
            ReadOutMatchedPattern(masses, current, areas, widths, lo, hi, shifted, patternIntensities,
                                  tolerance, out.meanWidth, matched);
        }
    }
    return 0;
}

// The member templates are defined in this source file, so another pair of types needs its own
// instantiation here before other sources can link against it.
template class CPatternScoring<double, double>;

} // namespace KORU::QOR
