/*
 * Measures how well observed peaks line up with isotope patterns and charge states, using peak
 * lists sorted by ascending mass. One walk matches a positioned pattern against the peaks and
 * weighs the longest matched run against the number of isotope peaks expected above a level.
 * Another builds the best evenly spaced chain, trims it and derives its spacing statistics. The
 * charge-state count calls a single-charge look-up outwards from the base peak and hands a running
 * reference intensity from one look-up to the next. The flag and index arrays are scratch that
 * each use clears first; only the isotope spacing carries meaning between calls.
 */
#include "toolbox/annotation/deisotoping/PatternWorkspace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace KORU::QOR
{

namespace
{

// The last usable index of an inclusive range [start, end] over arrays of
// `size` entries: end cut to size - 1; false when nothing of it is usable.
bool ClampInclusiveRange(uint32_t start, uint32_t& end, size_t size)
{
    // The empty case has to be settled first: with size 0, size - 1 would wrap to the largest
    // value and leave end uncut.
    if (size == 0)
    {
        return false;
    }
    end = static_cast<uint32_t>(std::min<size_t>(end, size - 1));
    return start <= end;
}

} // namespace

uint64_t CPatternWorkspace::MinimumSeriesLength(double mass)
{
    constexpr double kShortest = 30.0;
    // At mass 10000 the bracket comes to about 15.965, times 8 is 127.7, so the result is 127.
    double v = 8.0 * (2.2787 * std::log(mass) - 11.142 + 0.00063716 * mass - 2.52365e-9 * mass * mass);
    // Written as a negated comparison so that NaN, from the logarithm of a negative mass, also
    // falls back to the minimum, as does the negative infinity of mass 0.
    if (!(v > kShortest))
    {
        v = kShortest;
    }
    // Beyond the range of the count the series is as long as it can be.
    constexpr double kLongest = 18446744073709549568.0;
    // The ceiling is compared before the cast because converting a double of 2^64 or more to
    // uint64_t is undefined.
    return v >= kLongest ? UINT64_MAX : static_cast<uint64_t>(v);
}

// Works in three stages: a two-pointer walk flags the matched isotope peaks, the flags give the
// run, and the strongest matched peak turns `level` into a threshold on the pattern. That
// threshold is a fraction of the strongest peak, so pattern intensities are expected on a scale
// where their maximum is about 1.
int CPatternWorkspace::CheckIsotopeRun(const std::vector<double>& masses,
                                       const std::vector<double>& intensities, uint32_t start, uint32_t end,
                                       const std::vector<double>& patternMasses,
                                       const std::vector<double>& patternIntensities, uint32_t n,
                                       double level, double tolerance, uint32_t& run, uint32_t& expected)
{
    run = 0;
    expected = 0;
    n = static_cast<uint32_t>(std::min<size_t>({n, patternMasses.size(), patternIntensities.size()}));
    if (n == 0)
    {
        return 0;
    }
    if (m_vFlags.size() < n)
    {
        m_vFlags.resize(n);
    }
    // The array may be longer from an earlier, larger pattern, so just the n entries read below
    // are reset; a stale flag there would lengthen the run.
    std::fill(m_vFlags.begin(), m_vFlags.begin() + n, uint8_t{0});

    uint32_t iMax = 0;
    for (uint32_t k = 2; k < n; k += 2)
    {
        if (patternIntensities[k] > patternIntensities[iMax])
        {
            iMax = k;
        }
    }
    uint32_t iSecond = 0;
    // Starting below zero lets an isotope peak of intensity 0 become the second. With a single
    // isotope peak iSecond stays equal to iMax, which switches off the two-peak test further down.
    double secondValue = -1.0;
    for (uint32_t k = 0; k < n; k += 2)
    {
        if (k != iMax && patternIntensities[k] > secondValue)
        {
            secondValue = patternIntensities[k];
            iSecond = k;
        }
    }

    // The matching walk: pattern position k, observed index j.
    uint32_t first = 0xFFFFFFFFu;
    uint32_t last = 0;
    double maxObserved = 0.0;
    const bool any = ClampInclusiveRange(start, end, std::min(masses.size(), intensities.size()));
    if (any)
    {
        // 64-bit counters keep ++j and k += 2 from wrapping at the top of the 32-bit range, which
        // would make the loop endless.
        uint64_t j = start;
        uint64_t k = 0;
        // Each pass advances j, k or both, so the walk is linear, and an observed peak is used for
        // at most one isotope peak. This depends on both mass arrays ascending.
        while (j <= end && k < n)
        {
            double d = std::fabs(patternMasses[k] - masses[j]);
            if (d <= tolerance && intensities[j] > 0.0)
            {
                // Slide to a closer neighbour; a closer peak of intensity 0
                // is stepped over without lowering the distance.
                while (j < end && std::fabs(patternMasses[k] - masses[j + 1]) < d)
                {
                    if (intensities[j + 1] > 0.0)
                    {
                        d = std::fabs(patternMasses[k] - masses[j + 1]);
                    }
                    ++j;
                }
                m_vFlags[k] = 1;
                first = std::min(first, static_cast<uint32_t>(j));
                last = std::max(last, static_cast<uint32_t>(j));
                if (intensities[j] > maxObserved)
                {
                    maxObserved = intensities[j];
                }
                ++j;
                k += 2;
            }
            else if (masses[j] > patternMasses[k] + tolerance)
            {
                // The observed peak already lies above the window, so no later one can match; the
                // flag stays 0 and interrupts the run.
                k += 2;
            }
            else
            {
                // Reached for peaks below the window and also for peaks inside it whose intensity
                // is 0.
                ++j;
            }
        }
    }

    uint32_t current = 0;
    for (uint32_t k = 0; k < n; k += 2)
    {
        // Flags 1, 1, 0, 1, 1, 1 at the even positions give a run of 3.
        current = m_vFlags[k] != 0 ? current + 1 : 0;
        run = std::max(run, current);
    }

    // Without a positive match the division below has no denominator; the fixed values leave
    // `expected` above `run`.
    if (maxObserved == 0.0)
    {
        expected = 1;
        run = 0;
        return 0;
    }
    // With level 300 and a strongest match of 1000 the threshold is 0.3, so pattern intensities
    // 1.0, 0.6 and 0.2 give 2 expected peaks. Level 50 would give 0.05, which is raised to 0.1.
    const double threshold = std::max(0.1, level / maxObserved);
    for (uint32_t k = 0; k < n; k += 2)
    {
        // The factor slightly below 1 still counts an isotope peak that sits on the threshold but
        // for rounding.
        if (patternIntensities[k] >= 0.99995 * threshold)
        {
            ++expected;
        }
    }

    // Two-peak test: the two most intense isotope peaks clearly present and
    // spaced as the pattern says lower the demand to 2.
    if (expected > 2 && expected > run && iMax != iSecond && first <= last)
    {
        double intensityAtMax = 0.0;
        double massAtMax = 0.0;
        double intensityAtSecond = 0.0;
        double massAtSecond = 0.0;
        for (uint32_t j = first; j <= last; ++j)
        {
            if (std::fabs(patternMasses[iMax] - masses[j]) <= tolerance)
            {
                intensityAtMax = intensities[j];
                massAtMax = masses[j];
            }
            if (std::fabs(patternMasses[iSecond] - masses[j]) <= tolerance)
            {
                intensityAtSecond = intensities[j];
                massAtSecond = masses[j];
            }
        }
        // Comparing distances cancels a mass offset common to both peaks. With tolerance 0.02, two
        // peaks both 0.015 too high pass, while one 0.015 too high and the other 0.015 too low
        // differ by 0.03 and fail the limit of 0.01.
        if (intensityAtMax > 5.0 * level && intensityAtSecond > 5.0 * level &&
            std::fabs(std::fabs(massAtMax - massAtSecond) -
                      std::fabs(patternMasses[iSecond] - patternMasses[iMax])) < 0.5 * tolerance)
        {
            expected = 2;
        }
    }
    return 0;
}

// Builds one greedy chain from each start peak and keeps the longest, on equal length the one with
// the larger intensity sum. The winner is then trimmed, and the statistics are taken from what
// remains.
int CPatternWorkspace::FindIsotopeChain(const std::vector<double>& masses,
                                        const std::vector<double>& intensities,
                                        const std::vector<double>& initialIntensities, uint32_t first,
                                        uint32_t last, double tolerance, double depletionFraction, uint32_t z,
                                        std::vector<uint32_t>& chain, double& deviation, double& meanSpacing,
                                        double& spread, double& chainIntensity)
{
    chain.clear();
    deviation = 0.0;
    const size_t size = std::min({masses.size(), intensities.size(), initialIntensities.size()});
    if (last < first || size == 0)
    {
        return 0;
    }
    last = static_cast<uint32_t>(std::min<size_t>(last, size - 1));
    if (last < first)
    {
        return 0;
    }
    // A charge of 0 has no second isotope peak: only single-member chains.
    const double step = z == 0 ? std::numeric_limits<double>::infinity() : m_dIsotopeSpacing / z;
    const double low = step - tolerance;
    const double high = step + tolerance;

    std::vector<uint32_t>& candidate = m_vWorkIndices;
    chainIntensity = 0.0;
    // A start at the last peak could give just a one-member chain, so it is left out unless the
    // range is a single peak.
    const uint32_t lastStart = first == last ? first : last - 1;
    for (uint32_t s = first; s <= lastStart; ++s)
    {
        candidate.clear();
        double sum = 0.0;
        for (uint32_t i = s; i <= last; ++i)
        {
            // Skips peaks that have lost too much of their initial intensity: at a fraction of
            // 0.2, a peak down from 100 to 15 is passed over.
            if (depletionFraction > intensities[i] / initialIntensities[i])
            {
                continue;
            }
            if (!candidate.empty())
            {
                // The distance runs from the last accepted member, so peaks in between are skipped
                // without ending the chain. For charge 2 (step 0.501175) and tolerance 0.01,
                // masses 500.000, 500.250, 500.501 and 501.002 give a chain of three without
                // 500.250.
                const double d = masses[i] - masses[candidate.back()];
                if (!(low < d && d < high))
                {
                    continue;
                }
            }
            candidate.push_back(i);
            sum += intensities[i];
        }
        if (candidate.size() > chain.size() || (candidate.size() == chain.size() && sum > chainIntensity))
        {
            chain = candidate;
            chainIntensity = sum;
        }
    }
    // A lone member has no spacing: `deviation` stays 0 and `meanSpacing` and `spread` are left
    // untouched, but `chainIntensity` is already set.
    if (chain.size() <= 1)
    {
        return 0;
    }

    // Trim around the most intense member, growing left and right in turn
    // until a growth step accumulates more spacing excess than the
    // tolerance (that step is kept).
    size_t p = 0;
    for (size_t k = 1; k < chain.size(); ++k)
    {
        if (intensities[chain[k]] > intensities[chain[p]])
        {
            p = k;
        }
    }
    size_t l = p;
    size_t r = p;
    bool left = true;
    while (l > 0 || r + 1 < chain.size())
    {
        if (left ? l > 0 : r + 1 < chain.size())
        {
            if (left)
            {
                --l;
            }
            else
            {
                ++r;
            }
            // The excess is signed and covers the whole grown stretch, so gaps that pass singly
            // can fail together: two gaps each 0.008 too wide sum to 0.016, over a tolerance of
            // 0.01. Gaps that are too narrow do not stop the growth.
            const double d = masses[chain[r]] - masses[chain[l]] - static_cast<double>(r - l) * step;
            if (d > tolerance)
            {
                break;
            }
        }
        left = !left;
    }
    chain = std::vector<uint32_t>(chain.begin() + static_cast<std::ptrdiff_t>(l),
                                  chain.begin() + static_cast<std::ptrdiff_t>(r + 1));

    // At least two members remain, because the first growth step is kept even when it ends the
    // loop; n - 1 is therefore never 0 as a divisor.
    const size_t n = chain.size();
    double squares = 0.0;
    double weights = 0.0;
    double weighted = 0.0;
    for (size_t j = 1; j < n; ++j)
    {
        const double delta = masses[chain[j]] - masses[chain[j - 1]];
        const double w = std::sqrt(intensities[chain[j - 1]] * intensities[chain[j]]);
        squares += (delta - step) * (delta - step);
        weights += w;
        weighted += w * delta;
    }
    // The root is taken before dividing by the gap count, so this is not a root mean square: four
    // gaps each off by 0.004 give 0.008 / 4 = 0.002.
    deviation = std::sqrt(squares) / static_cast<double>(n - 1);
    meanSpacing = weighted / weights;
    double spreadSum = 0.0;
    for (size_t j = 1; j < n; ++j)
    {
        const double delta = masses[chain[j]] - masses[chain[j - 1]];
        const double w = std::sqrt(intensities[chain[j - 1]] * intensities[chain[j]]);
        // Measured against the weighted mean spacing, unlike `deviation`, which is measured
        // against the ideal step.
        spreadSum += w * (delta - meanSpacing) * (delta - meanSpacing);
    }
    spread = std::sqrt(spreadSum / weights);
    // Summed again because trimming may have removed members that the earlier sum included.
    chainIntensity = 0.0;
    for (uint32_t member : chain)
    {
        chainIntensity += intensities[member];
    }
    return 0;
}

bool CPatternWorkspace::FindChargeStatePeak(double carrierMass, double tolerance, bool relative,
                                            int32_t basePeak, uint32_t z, uint32_t c, double& reference,
                                            const std::map<double, uint32_t>& massIndex,
                                            const std::vector<double>& masses,
                                            const std::vector<double>& initialIntensities)
{
    if (basePeak < 0 || static_cast<size_t>(basePeak) >= masses.size() || c == 0)
    {
        return false;
    }
    // Subtracted as signed 64-bit values, since c below z would wrap in unsigned arithmetic.
    const double difference = static_cast<double>(static_cast<int64_t>(c) - static_cast<int64_t>(z));
    // Keeps the carrier-free mass constant while the charge changes. A base peak at 500 with z = 2
    // and carrier mass 1.00728 is expected at 998.99272 for c = 1 and at about 333.669 for c = 3.
    const double p = (z * masses[static_cast<size_t>(basePeak)] + difference * carrierMass) / c;
    const double h = relative ? tolerance * 1e-6 * p : tolerance;
    const double high = p + h;
    // Both window edges are inclusive, and the first peak in ascending mass that is intense enough
    // wins, not the nearest or the strongest. `reference` changes on success alone.
    for (auto it = massIndex.lower_bound(p - h); it != massIndex.end() && it->first <= high; ++it)
    {
        if (it->second < initialIntensities.size() && initialIntensities[it->second] > 0.1 * reference)
        {
            reference = initialIntensities[it->second];
            return true;
        }
    }
    return false;
}

// Walks down from z - 1 to 1, then up from z + 1 to maxCharge, each direction ending at its first
// miss. As the reference follows the peaks found, a base of 100 needs a neighbour above 10; if
// that one has 15, the next needs more than 1.5.
bool CPatternWorkspace::CountChargeStateSeries(double carrierMass, double tolerance, bool relative,
                                               int32_t basePeak, uint32_t z, int32_t maxCharge,
                                               const std::map<double, uint32_t>& massIndex,
                                               const std::vector<double>& masses,
                                               const std::vector<double>& initialIntensities, uint32_t& count)
{
    count = 0;
    bool found = true;
    if (basePeak < 0 || static_cast<size_t>(basePeak) >= std::min(masses.size(), initialIntensities.size()))
    {
        return found;
    }
    const double baseIntensity = initialIntensities[static_cast<size_t>(basePeak)];
    double reference = baseIntensity;
    for (int64_t c = static_cast<int64_t>(z) - 1; c >= 1; --c)
    {
        found = FindChargeStatePeak(carrierMass, tolerance, relative, basePeak, z, static_cast<uint32_t>(c),
                                    reference, massIndex, masses, initialIntensities);
        if (!found)
        {
            break;
        }
        ++count;
    }
    // The downward walk has moved the reference to its last found peak, so the upward walk must
    // start again from the base intensity.
    reference = baseIntensity;
    for (int64_t c = static_cast<int64_t>(z) + 1; c <= maxCharge; ++c)
    {
        found = FindChargeStatePeak(carrierMass, tolerance, relative, basePeak, z, static_cast<uint32_t>(c),
                                    reference, massIndex, masses, initialIntensities);
        if (!found)
        {
            break;
        }
        ++count;
    }
    // The upward walk overwrites the downward outcome; the latter is returned just when maxCharge
    // leaves no charge above z to try.
    return found;
}

} // namespace KORU::QOR
